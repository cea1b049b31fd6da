import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useMemo } from "react";
import { useApplicationApi, type SideChat } from "@lumaro/client";
import { useRouter } from "../application/use-navigation";
import { sideChatsKey } from "../components/chat/ChatView";

export interface SideChatAction {
  /** Starts a side chat with this first message and goes to it; rejects when either step fails. */
  send(text: string): Promise<SideChat>;
  /** Goes to the side chat known by this chat id. */
  open(chatId: string): Promise<void>;
}

/** Sending into a new side chat, or opening one by its chat id, from any screen. */
export function useSideChatAction(): SideChatAction {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const navigation = useRouter();

  const go = useCallback(
    (sessionId: string) => navigation.push(`/chat/${encodeURIComponent(sessionId)}`),
    [navigation],
  );

  const send = useCallback(
    async (text: string) => {
      const chat = await api.createSideChat();
      await api.sendChatMessage(chat.chat_id, { text, client_id: crypto.randomUUID() });
      void queryClient.invalidateQueries({ queryKey: ["side-chats"] });
      go(chat.id);
      return chat;
    },
    [api, queryClient, go],
  );

  const open = useCallback(
    async (chatId: string) => {
      for (const archived of [false, true]) {
        const chats = await queryClient.fetchQuery({
          queryKey: sideChatsKey(archived),
          queryFn: ({ signal }) => api.listSideChats(archived, { signal }),
        });
        const chat = chats.find((candidate) => candidate.chat_id === chatId);
        if (chat !== undefined) return go(chat.id);
      }
      go(chatId);
    },
    [api, queryClient, go],
  );

  return useMemo(() => ({ send, open }), [send, open]);
}
