/** Finds a side chat by its conversation id, among the active ones first, then the archived ones. */
import type { ApplicationApi, SideChat } from "@lumaro/client";

export async function findSideChat(
  api: Pick<ApplicationApi, "listSideChats">,
  chatId: string,
): Promise<SideChat | null> {
  for (const archived of [false, true]) {
    const chat = (await api.listSideChats(archived)).find((candidate) => candidate.chat_id === chatId);
    if (chat) return chat;
  }
  return null;
}
