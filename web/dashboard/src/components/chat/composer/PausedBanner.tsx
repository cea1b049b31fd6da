import { t } from "@lumaro/localization";
import { SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import type { PauseAgent } from "../../agent/usePauseAgent";
import { Banner } from "./Banner";

/** The agent is paused: nothing runs on its own until the user resumes it. */
export function PausedBanner({ pause }: { readonly pause: PauseAgent }) {
  return (
    <Banner
      testId="paused-banner"
      title={t("home.pausedBanner.title")}
      detail={t("home.pausedBanner.detail")}
      action={
        <button
          type="button"
          className={SECONDARY_BUTTON_CLASS}
          disabled={pause.paused !== true || pause.changing}
          onClick={pause.toggle}
        >
          {t("home.resume")}
        </button>
      }
    />
  );
}
