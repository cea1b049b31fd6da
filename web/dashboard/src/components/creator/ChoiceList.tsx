import type { ReactNode } from "react";
import { t } from "@lumaro/localization";
import { SECONDARY_BUTTON_CLASS, Spinner } from "@lumaro/ui";

export interface Choice {
  readonly id: string;
  readonly title: string;
  readonly detail?: string;
}

const OPTION_CLASS =
  "flex cursor-pointer items-start gap-2.5 rounded-lg border border-border px-3 py-2 text-left text-[13px] has-checked:border-primary has-checked:bg-accent";

/** A radio list of choices; the chosen one may carry more below it (a text area for "Write your own"). */
export function ChoiceList({
  name,
  label,
  choices,
  value,
  onChange,
  below,
}: {
  readonly name: string;
  readonly label: string;
  readonly choices: readonly Choice[];
  readonly value: string | null;
  onChange(id: string): void;
  readonly below?: Partial<Record<string, ReactNode>>;
}) {
  return (
    <div role="radiogroup" aria-label={label} className="grid gap-2">
      {choices.map((choice) => (
        <div key={choice.id} className="grid gap-2">
          <label className={OPTION_CLASS}>
            <input
              type="radio"
              name={name}
              className="mt-0.5 accent-primary"
              checked={value === choice.id}
              onChange={() => onChange(choice.id)}
            />
            <span className="grid gap-0.5">
              <span className="font-medium">{choice.title}</span>
              {choice.detail !== undefined && <span className="text-muted-foreground">{choice.detail}</span>}
            </span>
          </label>
          {value === choice.id && below?.[choice.id]}
        </div>
      ))}
    </div>
  );
}

/** What stands in for a list of choices while its catalogue loads or after it failed. */
export function ChoicesPending({ failed, onRetry }: { readonly failed: boolean; onRetry(): void }) {
  if (!failed) {
    return (
      <div className="grid justify-items-center py-4" role="status" aria-label={t("creator.choicesLoading")}>
        <Spinner size={20} />
      </div>
    );
  }
  return (
    <div className="grid justify-items-center gap-2 py-2" role="alert">
      <p className="m-0 text-[13px] text-muted-foreground">{t("creator.choicesFailed")}</p>
      <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={onRetry}>
        {t("common.tryAgain")}
      </button>
    </div>
  );
}

/** Longest own words for the agent's way of talking. */
export const PERSONALITY_MAX = 1000;

/** The text area of "Write your own" under a list of ways of talking. */
export function OwnWordsField({
  value,
  placeholder,
  onChange,
}: {
  readonly value: string;
  readonly placeholder?: string;
  onChange(text: string): void;
}) {
  return (
    <textarea
      className="min-h-20 w-full resize-y rounded-lg border border-border bg-transparent px-3 py-2 text-[14px] text-foreground"
      aria-label={t("creator.personality.custom")}
      maxLength={PERSONALITY_MAX}
      placeholder={placeholder}
      value={value}
      onChange={(event) => onChange(event.target.value)}
    />
  );
}
