/** Whether to ask the user to turn on system notifications, and the two answers to that question. */
import { useState } from "react";
import { toast } from "sonner";
import { errorText } from "@lumaro/core";
import { t } from "@lumaro/localization";
import { useAnyApprovalPending } from "../../hooks/approvals";
import { useNotificationDevice, useNotificationPreferences, useUnreadNotifications } from "../../hooks/notifications";
import { useJobs } from "../scheduled/useScheduled";

export const PROMPT_DISMISSED_KEY = "orvanel.notifications.prompt-dismissed";

function dismissedOnThisDevice(): boolean {
  try {
    return window.localStorage.getItem(PROMPT_DISMISSED_KEY) === "true";
  } catch {
    return false;
  }
}

export interface NotificationPrompt {
  readonly visible: boolean;
  readonly busy: boolean;
  turnOn(): void;
  /** "Not now": the prompt never shows again on this device. */
  dismiss(): void;
}

/** There is something the user would want to hear about: a reminder job, a waiting approval, or such a notice unread. */
function useReasonToAsk(): boolean {
  const hasReminderJob = useJobs().data?.some((job) => job.kind === "reminder") ?? false;
  const approvalWaits = useAnyApprovalPending();
  const unread = useUnreadNotifications().data ?? [];
  const urgentUnread = unread.some((item) => item.kind === "reminder" || item.kind === "approval");
  return hasReminderJob || approvalWaits || urgentUnread;
}

export function useNotificationPrompt(): NotificationPrompt {
  const [dismissed, setDismissed] = useState(dismissedOnThisDevice);
  const { status, change } = useNotificationDevice();
  const preferences = useNotificationPreferences().data;
  const reason = useReasonToAsk();
  const device = status.data;

  const dismiss = () => {
    setDismissed(true);
    try {
      window.localStorage.setItem(PROMPT_DISMISSED_KEY, "true");
    } catch {
      // Storage refused: the prompt stays away for this page only.
    }
  };

  const turnOn = () =>
    change.mutate(true, {
      onSuccess: ({ enabled, permission }) => {
        if (enabled) return void toast.success(t("notifications.prompt.on"));
        dismiss();
        if (permission === "denied") toast.error(t("notifications.prompt.blocked"));
      },
      onError: (error) => toast.error(errorText(error)),
    });

  const permitted = device?.permission === "default" || device?.permission === "granted";
  const visible =
    !dismissed && device !== undefined && !device.enabled && permitted && preferences?.enabled === true && reason;
  return { visible, busy: change.isPending, turnOn, dismiss };
}
