/** Where a memory came from, in words. */
import type { Memory, SideChat } from "@lumaro/client";
import { t } from "@lumaro/localization";

export interface ChatDirectory {
  readonly agentName: string;
  /** The main conversation's chat id, when known. */
  readonly mainChatId: string | null;
  /** Every side chat, active and archived. */
  readonly sideChats: readonly SideChat[];
}

type Place = { readonly title: string; readonly href: string | null; readonly main: boolean };

/** The title of a source's chat and where it opens, if anywhere. */
function place(chatId: string | null, chats: ChatDirectory): Place {
  if (chatId === null || chatId === chats.mainChatId)
    return { title: t("memories.origin.mainChat", { name: chats.agentName }), href: "/home", main: true };
  const side = chats.sideChats.find((chat) => chat.chat_id === chatId);
  if (side === undefined) return { title: t("memories.origin.earlierChat"), href: null, main: false };
  return {
    title: side.title ?? t("memories.origin.newChat"),
    href: `/chat/${encodeURIComponent(side.id)}`,
    main: false,
  };
}

/** A row's origin line: who added it, or the chat of its last source, and when. */
export function originLine(memory: Memory, chats: ChatDirectory, when: string): string {
  const last = memory.sources.at(-1);
  if (last === undefined)
    return memory.origin === "user"
      ? t("memories.origin.addedByYou", { when })
      : t("memories.origin.savedBy", { name: chats.agentName, when });
  return t("memories.origin.savedFrom", { title: place(last.chat_id, chats).title, when });
}

/** How the detail view says the memory got here. */
export function detailOrigin(memory: Memory, agentName: string): string {
  if (memory.user_edited) return t("memories.detail.changedByYou");
  if (memory.origin === "user") return t("memories.detail.addedByYou");
  if (memory.origin === "passive") return t("memories.detail.learned");
  return t("memories.detail.savedBy", { name: agentName });
}

export interface SourceGroup {
  readonly title: string;
  /** The chat at its first message, or null for a chat that cannot be opened. */
  readonly href: string | null;
  readonly count: number;
}

/** The sources grouped by chat in order of first appearance, each opening at its first message. */
export function sourceGroups(memory: Memory, chats: ChatDirectory): SourceGroup[] {
  const groups = new Map<string, { chatId: string | null; messageId: string; count: number }>();
  for (const source of memory.sources) {
    const key = source.chat_id === null || source.chat_id === chats.mainChatId ? "" : source.chat_id;
    const group = groups.get(key);
    if (group) group.count += 1;
    else groups.set(key, { chatId: source.chat_id, messageId: source.message_id, count: 1 });
  }
  return [...groups.values()].map(({ chatId, messageId, count }) => {
    const { title, href } = place(chatId, chats);
    return { title, count, href: href === null ? null : `${href}?message=${encodeURIComponent(messageId)}` };
  });
}
