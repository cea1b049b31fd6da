import { ArrowUp, Square } from "lucide-react";
import { t } from "@lumaro/localization";
import { Spinner } from "@lumaro/ui";

const ROUND_CLASS =
  "inline-grid size-8 flex-none cursor-pointer place-items-center rounded-full border-0 p-0 disabled:cursor-default disabled:opacity-40 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-ring";

export type SendButtonState = "hidden" | "stop" | "submitting" | "send";

/**
 * What the button at the end of the composer offers: nothing when there is
 * nothing to send or stop; a spinner while the message is being uploaded and
 * handed over; stop while a reply runs and nothing is written; send otherwise.
 */
export function sendButtonState(submitting: boolean, hasContent: boolean, busy: boolean): SendButtonState {
  if (submitting) return "submitting";
  if (hasContent) return "send";
  return busy ? "stop" : "hidden";
}

export function SendButton({
  state,
  disabled,
  onStop,
}: {
  readonly state: SendButtonState;
  readonly disabled: boolean;
  onStop(): void;
}) {
  switch (state) {
    case "hidden":
      return null;
    case "submitting":
      return (
        <span className="inline-grid size-8 place-items-center" data-testid="composer-submitting">
          <Spinner label={t("chat.composer.sending")} size={18} />
        </span>
      );
    case "stop":
      return (
        <button
          type="button"
          className={`${ROUND_CLASS} bg-foreground text-background`}
          aria-label={t("aiElements.stop")}
          onClick={onStop}
        >
          <Square size={12} fill="currentColor" aria-hidden="true" />
        </button>
      );
    case "send":
      return (
        <button
          type="submit"
          className={`${ROUND_CLASS} bg-primary text-primary-foreground`}
          aria-label={t("aiElements.send")}
          disabled={disabled}
        >
          <ArrowUp size={16} aria-hidden="true" />
        </button>
      );
  }
}
