import { Mic, MicOff } from "lucide-react";
import { t } from "@lumaro/localization";
import { ICON_BUTTON_CLASS } from "@lumaro/ui";

/** The microphone: starts dictation, or stops the browser's recognition while it listens. */
export function DictationButton({
  listening,
  disabled,
  onStart,
  onStop,
}: {
  readonly listening: boolean;
  readonly disabled: boolean;
  onStart(): void;
  onStop(): void;
}) {
  return (
    <button
      type="button"
      className={`${ICON_BUTTON_CLASS} ${listening ? "text-destructive" : ""}`}
      aria-label={listening ? t("chat.composer.stopDictating") : t("chat.composer.dictate")}
      aria-pressed={listening}
      disabled={disabled}
      onClick={listening ? onStop : onStart}
    >
      {listening ? <MicOff size={18} aria-hidden="true" /> : <Mic size={18} aria-hidden="true" />}
    </button>
  );
}
