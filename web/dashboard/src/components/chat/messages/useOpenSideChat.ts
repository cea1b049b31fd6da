import { useMutation } from "@tanstack/react-query";
import { toast } from "sonner";
import { useApplicationApi } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { useRouter } from "../../../application/use-navigation";

/** Opens a side chat known by its chat id: found in the active list, then in the archived one. */
export function useOpenSideChat(): (chatId: string) => void {
  const api = useApplicationApi();
  const router = useRouter();
  const open = useMutation({
    mutationFn: async (chatId: string) => {
      for (const archived of [false, true]) {
        const chat = (await api.listSideChats(archived)).find((candidate) => candidate.chat_id === chatId);
        if (chat) return chat.id;
      }
      throw new Error(t("sidePanel.sideChatMissing"));
    },
    onSuccess: (sessionId) => router.push(`/chat/${encodeURIComponent(sessionId)}`),
    onError: (error) => toast.error(error.message),
  });
  return (chatId) => {
    if (!open.isPending) open.mutate(chatId);
  };
}
