/** Where a found message lives, and the route that opens it there. */
import type { SearchResults, SideChat } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { sideChatTitle } from "../side-chats/titles";

type FoundMessage = SearchResults["messages"][number];

/** "Home" for the main conversation, else the side chat's title as the results or the active list know it. */
export function messagePlace(
  message: FoundMessage,
  foundChats: SearchResults["chats"],
  activeChats: readonly SideChat[],
): string {
  if (message.side_chat_id === null) return t("search.home");
  const chat =
    foundChats.find((item) => item.id === message.side_chat_id) ??
    activeChats.find((item) => item.id === message.side_chat_id);
  return chat ? sideChatTitle(chat) : t("search.sideChat");
}

export function messageRoute(message: FoundMessage): string {
  const query = `?message=${encodeURIComponent(message.id)}`;
  return message.side_chat_id === null ? `/home${query}` : `/chat/${encodeURIComponent(message.side_chat_id)}${query}`;
}
