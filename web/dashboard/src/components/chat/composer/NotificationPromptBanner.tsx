import { t } from "@lumaro/localization";
import { BUTTON_CLASS, SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import type { NotificationPrompt } from "../../notifications/useNotificationPrompt";
import { Banner } from "./Banner";

/** An offer to turn on system notifications for this device. */
export function NotificationPromptBanner({
  prompt,
  agentName,
}: {
  readonly prompt: NotificationPrompt;
  readonly agentName: string;
}) {
  return (
    <Banner
      testId="notification-prompt"
      title={t("notifications.prompt.title", { name: agentName })}
      detail={t("notifications.prompt.detail")}
      action={
        <>
          <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={prompt.dismiss}>
            {t("notifications.prompt.notNow")}
          </button>
          <button type="button" className={BUTTON_CLASS} disabled={prompt.busy} onClick={prompt.turnOn}>
            {t("notifications.prompt.turnOn")}
          </button>
        </>
      }
    />
  );
}
