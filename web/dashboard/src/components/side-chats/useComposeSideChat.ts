import { useMutation, useQueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { useApplicationApi } from "@lumaro/client";
import { t } from "@lumaro/localization";

/** Starts a new side chat on the platform and opens it; a failure shows a notice. */
export function useComposeSideChat(onNavigate: (route: string) => void) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const mutation = useMutation({
    mutationFn: () => api.createSideChat(),
    onSuccess: (chat) => {
      void queryClient.invalidateQueries({ queryKey: ["side-chats"] });
      onNavigate(`/chat/${encodeURIComponent(chat.id)}`);
    },
    onError: () => toast.error(t("sideChats.createFailed")),
  });
  return {
    compose: () => {
      if (!mutation.isPending) mutation.mutate();
    },
    pending: mutation.isPending,
  };
}
