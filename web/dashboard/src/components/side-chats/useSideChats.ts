/** The side chat lists and the changes made to them; each change refreshes both lists. */
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { toast } from "sonner";
import { useApplicationApi, type SideChat } from "@lumaro/client";
import { errorText } from "@lumaro/core";
import { t } from "@lumaro/localization";
import { useRouter } from "../../application/use-navigation";
import { findSideChat } from "../../lib/side-chats/find";
import { SideChatAction, type SideChatRequest } from "../../lib/side-chats/side-chat-action";
import { useChatStream } from "../chat/ChatStreamProvider";
import { sideChatsKey } from "../chat/side-chats-key";

export const SIDE_CHATS_KEY = ["side-chats"] as const;

export function useSideChats({ archived }: { archived: boolean }) {
  const api = useApplicationApi();
  return useQuery({
    queryKey: sideChatsKey(archived),
    queryFn: ({ signal }) => api.listSideChats(archived, { signal }),
  });
}

function useRefreshSideChats() {
  const queryClient = useQueryClient();
  return () => queryClient.invalidateQueries({ queryKey: SIDE_CHATS_KEY });
}

export function useCreateSideChat() {
  const api = useApplicationApi();
  const refresh = useRefreshSideChats();
  return useMutation({ mutationFn: () => api.createSideChat(), onSuccess: refresh });
}

export function useRenameSideChat() {
  const api = useApplicationApi();
  const refresh = useRefreshSideChats();
  return useMutation({
    mutationFn: ({ chat, title }: { chat: SideChat; title: string }) => api.updateSideChat(chat.chat_id, { title }),
    onSuccess: refresh,
  });
}

export function useArchiveSideChat() {
  const api = useApplicationApi();
  const refresh = useRefreshSideChats();
  return useMutation({
    mutationFn: ({ chat, archived }: { chat: SideChat; archived: boolean }) =>
      api.updateSideChat(chat.chat_id, { archived }),
    onSuccess: refresh,
  });
}

/** Archives a chat; the notice that confirms it offers to restore it. */
export function useArchiveWithUndo(): (chat: SideChat) => void {
  const archive = useArchiveSideChat();
  const restore = (chat: SideChat) =>
    archive.mutate({ chat, archived: false }, { onError: () => toast.error(t("sideChats.restoreFailed")) });
  return (chat) =>
    archive.mutate(
      { chat, archived: true },
      {
        onSuccess: () =>
          toast(t("sideChats.archived"), { action: { label: t("sideChats.undo"), onClick: () => restore(chat) } }),
        onError: () => toast.error(t("sideChats.archiveFailed")),
      },
    );
}

/**
 * Opens a side chat by its chat id, or starts one, optionally with a first
 * message; see `SideChatAction`. `run` resolves to the chat it opened, or to
 * nothing after a failure, which it has already told.
 */
export function useSideChatAction() {
  const api = useApplicationApi();
  const { hub } = useChatStream();
  const router = useRouter();
  const refresh = useRefreshSideChats();
  const [action] = useState(
    () =>
      new SideChatAction({
        create: () => api.createSideChat(),
        find: (chatId) => findSideChat(api, chatId),
        restore: async (chat) => void (await api.updateSideChat(chat.chat_id, { archived: false })),
        send: (chatId, text, messageId) => api.sendChatMessage(chatId, { text, client_id: messageId }),
        accept: (_chatId, messageId, accepted, text) => hub.acceptInput(messageId, accepted, { text, attachments: [] }),
        newId: () => crypto.randomUUID(),
      }),
  );
  const mutation = useMutation({
    mutationFn: (request: SideChatRequest) => action.run(request),
    onSuccess: async (chat) => {
      await refresh();
      router.push(`/chat/${encodeURIComponent(chat.id)}`);
    },
    onError: (error) => toast.error(errorText(error)),
  });
  return {
    run: (request: SideChatRequest): Promise<SideChat | undefined> =>
      mutation.mutateAsync(request).then(
        (chat) => chat,
        () => undefined,
      ),
    pending: mutation.isPending,
  };
}
