import { t } from "@lumaro/localization";
import { SECONDARY_BUTTON_CLASS } from "@lumaro/ui";

/** An interactive answer that could not be read, with a way to try again. */
export function OpenFailed({ className, onRetry }: { className?: string; onRetry(): void }) {
  return (
    <div className={className} role="alert">
      <p className="m-0 font-semibold">{t("viewer.interactive.openFailed")}</p>
      <p className="m-0 text-[13px] text-muted-foreground">{t("viewer.interactive.openFailedDetail")}</p>
      <button type="button" className={`${SECONDARY_BUTTON_CLASS} self-start`} onClick={onRetry}>
        {t("common.tryAgain")}
      </button>
    </div>
  );
}
