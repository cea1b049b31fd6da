import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useMemo } from "react";
import { useApplicationApi, type SideChat } from "@lumaro/client";
import { useRouter } from "../application/use-navigation";
import { findSideChat } from "../lib/side-chats/find";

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
      // Read afresh: a chat started a moment ago is not in a list cached before it.
      const chat = await findSideChat(api, chatId);
      go(chat?.id ?? chatId);
    },
    [api, go],
  );

  return useMemo(() => ({ send, open }), [send, open]);
}
