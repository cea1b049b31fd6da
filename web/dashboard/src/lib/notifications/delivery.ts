/** Which fresh notices are delivered as system notifications, and whether a conversation is marked read. */
import type { Notification, NotificationPreferences } from "@lumaro/client";
import { notificationEnabled } from "./rules";

export interface WindowFocus {
  /** The conversation shown in this window, if any. */
  readonly openChatId: string | null;
  /** The window is visible and has the focus. */
  readonly attended: boolean;
}

/** A reminder always; anything else unless the user is looking at its conversation. */
export function shouldDeliver(item: Notification, preferences: NotificationPreferences, focus: WindowFocus): boolean {
  if (!notificationEnabled(item.kind, preferences)) return false;
  if (item.kind === "reminder") return true;
  return !(focus.attended && focus.openChatId === item.chat_id);
}

/**
 * What a read request for the conversation on screen is about, or null when
 * none is due. Approvals stay unread until decided, so their notices do not count.
 */
export function readFingerprint(
  chatId: string | null,
  attended: boolean,
  unreadCount: number,
  unread: readonly Notification[],
): string | null {
  if (chatId === null || !attended || unreadCount === 0) return null;
  const ids = unread.filter((item) => item.chat_id === chatId && item.kind !== "approval").map((item) => item.id);
  return JSON.stringify([chatId, unreadCount, ids]);
}
