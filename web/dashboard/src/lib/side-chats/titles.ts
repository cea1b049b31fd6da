/** How a side chat is named, and what a rename really changes. */
import type { SideChat } from "@lumaro/client";
import { t } from "@lumaro/localization";

/** The most characters a side chat's name may have. */
export const SIDE_CHAT_TITLE_MAX = 120;

export function sideChatTitle(chat: Pick<SideChat, "title">): string {
  return chat.title ?? t("sideChats.untitled");
}

/** The title to save for an entry, or null when the entry is empty or names the chat as it is. */
export function renamedTitle(current: string | null, entered: string): string | null {
  const title = entered.trim();
  return title === "" || title === (current ?? "") ? null : title;
}
