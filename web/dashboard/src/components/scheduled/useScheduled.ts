import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { useApplicationApi, type ApplicationApi, type Job, type SideChat } from "@lumaro/client";
import { errorText } from "@lumaro/core";
import { t } from "@lumaro/localization";
import { queryKeys } from "../../lib/query-keys";
export { useSideChatList } from "../../hooks/side-chats";

/** The user's jobs, in the order they next run; those without a next run last. */
export function sortJobs(jobs: readonly Job[]): Job[] {
  return [...jobs].sort((a, b) => {
    if (a.next_run_at === b.next_run_at) return 0;
    if (a.next_run_at === null) return 1;
    if (b.next_run_at === null) return -1;
    return a.next_run_at < b.next_run_at ? -1 : 1;
  });
}

export function useJobs() {
  const api = useApplicationApi();
  return useQuery({ queryKey: queryKeys.jobs, queryFn: ({ signal }) => api.listJobs({}, { signal }) });
}

/** The route of the side chat whose chat id is given, when it is known. */
export function sideChatRoute(chats: readonly SideChat[], chatId: string): string | null {
  const chat = chats.find((candidate) => candidate.chat_id === chatId);
  return chat === undefined ? null : `/chat/${encodeURIComponent(chat.id)}`;
}

/**
 * One action on a job: on success the confirmation (if any), on failure its
 * message; the job list is read again either way.
 */
export function useJobAction<T>(
  run: (api: ApplicationApi, input: T) => Promise<unknown>,
  confirm?: (input: T) => string,
) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (input: T) => run(api, input),
    onSuccess: (_, input) => {
      if (confirm) toast.success(confirm(input));
    },
    onError: (error) => toast.error(errorText(error) || t("scheduled.failed")),
    onSettled: () => queryClient.invalidateQueries({ queryKey: queryKeys.jobs }),
  });
}

/**
 * Starts a side chat whose first message is `text` and opens it; `beforeSend`
 * runs with the new chat's id just before the message goes.
 */
export function useStartSideChat(onNavigate: (route: string) => void) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (input: { text: string; beforeSend?: (chatId: string) => Promise<unknown> }) => {
      const chat = await api.createSideChat();
      await input.beforeSend?.(chat.chat_id);
      await api.sendChatMessage(chat.chat_id, { text: input.text, client_id: crypto.randomUUID() });
      return chat;
    },
    onSuccess: (chat) => onNavigate(`/chat/${encodeURIComponent(chat.id)}`),
    onError: (error) => toast.error(errorText(error) || t("scheduled.failed")),
    onSettled: async () => {
      await queryClient.invalidateQueries({ queryKey: ["side-chats"] });
      await queryClient.invalidateQueries({ queryKey: queryKeys.jobs });
    },
  });
}
