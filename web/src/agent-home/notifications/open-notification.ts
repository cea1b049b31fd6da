/** Where a clicked notification leads: its conversation, at the approval or message it is about. */
import type { ApplicationApi } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { notificationHref } from "../../../dashboard/src/lib/notifications/rules";
import { findSideChat } from "../../../dashboard/src/lib/side-chats/find";

export async function notificationRoute(
  api: Pick<ApplicationApi, "getNotification" | "getHomeChat" | "listSideChats">,
  notificationId: string,
  refresh: () => void,
): Promise<string> {
  const item = await api.getNotification(notificationId);
  refresh();
  const home = await api.getHomeChat();
  if (item.chat_id === home.chat_id) return notificationHref("/home", item);
  const chat = await findSideChat(api, item.chat_id);
  if (chat === null) throw new Error(t("desktop.navigation.conversationGone"));
  return notificationHref(`/chat/${encodeURIComponent(chat.id)}`, item);
}
