/** The user's notices, their counts per conversation and the delivery preferences, as the platform keeps them. */
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useApplicationApi, type NotificationConversations, type NotificationPreferences } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { useApplicationRuntime } from "../application/runtime";
import type { NotificationDeviceStatus, NotificationShowOptions } from "../lib/notifications/controller";

export const NOTICES_POLL_MS = 15_000;
export const PREFERENCES_POLL_MS = 30_000;
const UNREAD_LIMIT = 30;

export const notificationKeys = {
  unread: ["notifications", "unread"] as const,
  conversations: ["notifications", "conversations"] as const,
  preferences: ["notifications", "preferences"] as const,
};

const polling = (interval: number) =>
  ({ refetchInterval: interval, refetchIntervalInBackground: true, retry: false }) as const;

/** The newest unread notices. */
export function useUnreadNotifications() {
  const api = useApplicationApi();
  return useQuery({
    queryKey: notificationKeys.unread,
    queryFn: async ({ signal }) =>
      (await api.listNotifications({ limit: UNREAD_LIMIT, unread_only: true }, { signal })).items,
    ...polling(NOTICES_POLL_MS),
  });
}

/** Per conversation: its unread notices and whether an approval waits in it. */
export function useNotificationConversations() {
  const api = useApplicationApi();
  return useQuery({
    queryKey: notificationKeys.conversations,
    queryFn: ({ signal }) => api.getNotificationConversations({ signal }),
    ...polling(NOTICES_POLL_MS),
  });
}

export interface ConversationMarks {
  readonly unread: boolean;
  readonly pendingApproval: boolean;
}

const NO_MARKS: ConversationMarks = { unread: false, pendingApproval: false };

export function conversationMarks(counts: NotificationConversations | undefined, chatId: string): ConversationMarks {
  const entry = counts?.find((item) => item.chat_id === chatId);
  return entry ? { unread: entry.unread_count > 0, pendingApproval: entry.has_pending_approval } : NO_MARKS;
}

export function useNotificationPreferences() {
  const api = useApplicationApi();
  return useQuery({
    queryKey: notificationKeys.preferences,
    queryFn: ({ signal }) => api.getNotificationPreferences({ signal }),
    ...polling(PREFERENCES_POLL_MS),
  });
}

/** Saves a change of the preferences; the answer replaces the cached ones. */
export function useUpdateNotificationPreferences() {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (change: Partial<NotificationPreferences>) => api.updateNotificationPreferences(change),
    onSuccess: (preferences) => queryClient.setQueryData(notificationKeys.preferences, preferences),
  });
}

const deviceKey = ["notifications", "device"] as const;

/** This device's system notifications: the permission and whether they are on for this user. */
export function useNotificationDevice() {
  const controller = useApplicationRuntime().notifications;
  const queryClient = useQueryClient();
  const status = useQuery({
    queryKey: deviceKey,
    queryFn: async (): Promise<NotificationDeviceStatus> => {
      if (!controller) return { permission: "unsupported", enabled: false };
      const permission = await controller.getPermission();
      return { permission, enabled: permission === "granted" };
    },
    staleTime: 0,
    retry: false,
  });
  const change = useMutation({
    mutationFn: async (on: boolean): Promise<NotificationDeviceStatus> => {
      if (!controller) return { permission: "unsupported", enabled: false };
      if (!on) {
        controller.disable();
        return { permission: "default", enabled: false };
      }
      const permission = await controller.enable();
      return { permission, enabled: permission === "granted" };
    },
    onSuccess: (next) => queryClient.setQueryData(deviceKey, next),
  });
  return { status, change };
}

/**
 * Asks the platform for a test notice and shows it at once. The user asked
 * for it, so quiet hours and the kind switches do not hold it back, and a
 * banner that could not be shown is reported rather than promised.
 */
export function useTestNotification() {
  const api = useApplicationApi();
  const controller = useApplicationRuntime().notifications;
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (options: NotificationShowOptions) => {
      try {
        const item = await api.testNotification();
        if (!controller || !(await controller.show(item, options))) throw new Error(t("notifications.testNotShown"));
      } finally {
        void queryClient.invalidateQueries({ queryKey: ["notifications"] });
      }
    },
  });
}
