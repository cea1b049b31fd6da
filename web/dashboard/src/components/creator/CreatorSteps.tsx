import { useId, useRef, useState, type FormEvent, type ReactNode } from "react";
import { suggestNames, type AgentDraft } from "@lumaro/core";
import { t } from "@lumaro/localization";
import { BUTTON_CLASS, SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import { useOnboardingCatalog } from "../../hooks/onboarding";
import { ChoiceList, ChoicesPending, OwnWordsField, type Choice } from "./ChoiceList";

export const NAME_MAX = 64;
/** How many of the catalogue's vibes the creator offers. */
const PRESETS = 3;
const CUSTOM = "custom";

const FIELD_CLASS =
  "w-full rounded-lg border border-border bg-transparent px-3 py-2 text-[14px] text-foreground aria-invalid:border-destructive";
const QUESTION_CLASS = "m-0 text-[18px] leading-snug font-semibold";

interface StepProps {
  readonly draft: AgentDraft;
  onChange(draft: AgentDraft, typed?: boolean): void;
  onContinue(): void;
}

function StepForm({
  title,
  onSubmit,
  onBack,
  children,
  actions,
}: {
  readonly title: string;
  onSubmit(): void;
  onBack?(): void;
  readonly children: ReactNode;
  readonly actions: ReactNode;
}) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  return (
    <form className="grid gap-3" onSubmit={submit} noValidate>
      <h2 className={QUESTION_CLASS}>{title}</h2>
      {children}
      <div className="flex flex-wrap justify-end gap-2">
        {onBack && (
          <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={onBack}>
            {t("creator.back")}
          </button>
        )}
        {actions}
      </div>
    </form>
  );
}

export function NameStep({ draft, onChange, onContinue, onSuggested }: StepProps & { onSuggested(): void }) {
  const [seed, setSeed] = useState(0);
  const [blankShown, setBlankShown] = useState(false);
  const field = useRef<HTMLInputElement>(null);
  const errorId = useId();
  const blank = draft.name.trim() === "";
  const showError = blankShown && blank;
  const suggest = () => {
    const name = suggestNames(seed).find((candidate) => candidate !== draft.name) ?? draft.name;
    onChange({ ...draft, name });
    setSeed(seed + 1);
    onSuggested();
  };
  return (
    <StepForm
      title={t("creator.name.title")}
      onSubmit={() => {
        if (!blank) return onContinue();
        setBlankShown(true);
        field.current?.focus();
      }}
      actions={<ContinueButton />}
    >
      <label className="grid gap-1 text-[13px] font-medium">
        {t("creator.name.label")}
        <input
          ref={field}
          className={FIELD_CLASS}
          value={draft.name}
          maxLength={NAME_MAX}
          spellCheck={false}
          autoComplete="off"
          placeholder={t("creator.name.placeholder")}
          aria-invalid={showError || undefined}
          aria-describedby={showError ? errorId : undefined}
          onChange={(event) => {
            setBlankShown(false);
            onChange({ ...draft, name: event.target.value }, true);
          }}
          onBlur={() => setBlankShown(draft.name.trim() === "")}
        />
      </label>
      {showError && (
        <p id={errorId} className="m-0 text-[13px] text-destructive" role="alert">
          {t("creator.name.required")}
        </p>
      )}
      <button
        type="button"
        className="justify-self-start border-0 bg-transparent p-0 text-[13px] text-muted-foreground underline"
        onClick={suggest}
      >
        {t("creator.name.suggest")}
      </button>
    </StepForm>
  );
}

export function PersonalityStep({
  draft,
  onChange,
  onContinue,
  onChosen,
  onBack,
}: StepProps & { onChosen(): void; onBack(): void }) {
  const catalog = useOnboardingCatalog();
  const personality = draft.personality;
  const [customText, setCustomText] = useState(personality?.kind === "custom" ? personality.text : "");
  const vibes = catalog.data?.vibes ?? [];
  const chosenVibe = personality?.kind === "vibe" ? vibes.find((vibe) => vibe.id === personality.vibe) : undefined;
  const offered = vibes.slice(0, PRESETS);
  if (chosenVibe && !offered.includes(chosenVibe)) offered.push(chosenVibe);
  const choices: Choice[] = [
    ...offered.map((vibe) => ({ id: vibe.id, title: vibe.name })),
    { id: CUSTOM, title: t("creator.personality.custom") },
  ];
  const value = personality === undefined ? null : personality.kind === "vibe" ? personality.vibe : CUSTOM;
  const ready = personality?.kind === "vibe" || (personality?.kind === "custom" && personality.text.trim() !== "");
  const choose = (id: string) => {
    onChange({
      ...draft,
      personality: id === CUSTOM ? { kind: "custom", text: customText } : { kind: "vibe", vibe: id },
    });
    onChosen();
  };
  return (
    <StepForm
      title={chosenVibe?.sample ?? t("creator.personality.title", { name: draft.name.trim() })}
      onSubmit={() => ready && onContinue()}
      onBack={onBack}
      actions={<ContinueButton disabled={!ready} />}
    >
      {catalog.data === undefined ? (
        <ChoicesPending failed={catalog.isError} onRetry={() => void catalog.refetch()} />
      ) : (
        <ChoiceList
          name="creator-personality"
          label={t("creator.personality.label")}
          choices={choices}
          value={value}
          onChange={choose}
          below={{
            [CUSTOM]: (
              <OwnWordsField
                placeholder={t("creator.personality.customPlaceholder", { name: draft.name.trim() })}
                value={customText}
                onChange={(text) => {
                  setCustomText(text);
                  onChange({ ...draft, personality: { kind: "custom", text } }, true);
                }}
              />
            ),
          }}
        />
      )}
    </StepForm>
  );
}

export function YouStep({
  draft,
  onChange,
  onContinue,
  onBack,
  saving,
}: StepProps & { onBack(): void; readonly saving: boolean }) {
  const ready = draft.you.name.trim() !== "";
  return (
    <StepForm
      title={t("creator.you.title")}
      onSubmit={() => ready && !saving && onContinue()}
      onBack={onBack}
      actions={<ContinueButton disabled={!ready} busy={saving} />}
    >
      <label className="grid gap-1 text-[13px] font-medium">
        {t("creator.you.label")}
        <input
          className={FIELD_CLASS}
          value={draft.you.name}
          maxLength={NAME_MAX}
          autoComplete="given-name"
          onChange={(event) => onChange({ ...draft, you: { ...draft.you, name: event.target.value } }, true)}
        />
      </label>
    </StepForm>
  );
}

function ContinueButton({ disabled = false, busy = false }: { readonly disabled?: boolean; readonly busy?: boolean }) {
  return (
    <button
      type="submit"
      className={BUTTON_CLASS}
      disabled={disabled || busy}
      aria-busy={busy || undefined}
      data-testid="creator-continue"
    >
      {t("creator.continue")}
    </button>
  );
}
