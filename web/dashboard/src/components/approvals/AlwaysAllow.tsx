import { useId, useRef, useState, type KeyboardEvent } from "react";
import { t } from "@lumaro/localization";
import { SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import type { StandingChoice, StandingScope } from "../../lib/approvals/standing";
import { LabelText } from "../chat/LabelText";

export interface AlwaysAllowProps {
  readonly choices: readonly StandingChoice[];
  readonly agentName: string;
  /** The action as a phrase after "Let {name}". */
  readonly actionText: string;
  readonly disabled: boolean;
  onAllow(scope: StandingScope): void;
}

/** "Always allow…": one radio button per standing choice, the first preselected. */
export function AlwaysAllow({ choices, agentName, actionText, disabled, onAllow }: AlwaysAllowProps) {
  const [open, setOpen] = useState(false);
  const [scope, setScope] = useState<StandingScope>(choices[0]!.scope);
  const name = useId();
  const toggle = useRef<HTMLButtonElement>(null);
  // Escape closes the choices as it closes a menu, back on the button that opened them.
  const closeOnEscape = (event: KeyboardEvent) => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    setOpen(false);
    toggle.current?.focus();
  };
  return (
    <div className="flex flex-col gap-2">
      <button
        ref={toggle}
        type="button"
        aria-expanded={open}
        className="cursor-pointer self-start rounded-sm border-0 bg-transparent p-0 text-[13px] font-medium underline-offset-2 hover:underline focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-ring"
        onClick={() => setOpen(!open)}
      >
        {t("tool.approval.alwaysAllowMenu")}
      </button>
      {open && (
        <fieldset className="m-0 flex flex-col gap-1.5 rounded-lg border border-border p-3">
          <legend className="px-1 text-[13px] font-medium">
            <LabelText text={t("tool.approval.letAlways", { name: agentName, action: actionText })} />
          </legend>
          {choices.map((choice) => (
            <label key={choice.scope} className="flex items-center gap-2 text-[13px]">
              <input
                type="radio"
                name={name}
                value={choice.scope}
                checked={scope === choice.scope}
                onChange={() => setScope(choice.scope)}
                onKeyDown={closeOnEscape}
              />
              {choice.label}
            </label>
          ))}
          <button
            type="button"
            className={`${SECONDARY_BUTTON_CLASS} self-start`}
            disabled={disabled}
            onClick={() => onAllow(scope)}
            onKeyDown={closeOnEscape}
          >
            {t("tool.approval.alwaysAllow")}
          </button>
        </fieldset>
      )}
    </div>
  );
}
