import type { ChatDirectory } from "../../lib/memory/origin";
import { useHomeChat } from "../../hooks/platform";
import { useAllSideChats } from "../../hooks/side-chats";

/** The chats a memory's sources may name. */
export function useChatDirectory(agentName: string): ChatDirectory {
  const home = useHomeChat();
  return { agentName, mainChatId: home.data?.chat_id ?? null, sideChats: useAllSideChats() };
}
