import { useMutation, useQueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { useApplicationApi, type Idea } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { IDEA_SNOOZE_DAYS, refreshFailureText } from "../../lib/ideas/view";
import { queryKeys } from "../../lib/query-keys";
import { useSideChatAction } from "../side-chats/useSideChats";

export type DeclineReason = "not_relevant" | "already_done" | "not_now";
export const DECLINE_REASONS: readonly DeclineReason[] = ["not_relevant", "already_done", "not_now"];

/** Everything the Ideas screen does to an idea; each call reads the view again. */
export function useIdeaActions() {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const sideChat = useSideChatAction();
  const invalidate = () => queryClient.invalidateQueries({ queryKey: queryKeys.ideas });
  const failed = () => toast.error(t("ideas.updateFailed"));

  const restore = useMutation({
    mutationFn: (idea: Idea) => api.restoreIdea(idea.id),
    onError: () => toast.error(t("ideas.restoreFailed")),
    onSettled: invalidate,
  });
  const undoable = (message: string, idea: Idea) =>
    toast(message, { action: { label: t("ideas.undo"), onClick: () => restore.mutate(idea) } });

  const start = useMutation({
    mutationFn: (idea: Idea) => api.startIdea(idea.id),
    onSuccess: (started) => {
      void queryClient.invalidateQueries({ queryKey: ["chat-history"] });
      if (started.idea.started_chat_id !== null) void sideChat.run({ chatId: started.idea.started_chat_id });
    },
    onError: failed,
    onSettled: invalidate,
  });
  const decline = useMutation({
    mutationFn: async ({ idea, reason }: { idea: Idea; reason: DeclineReason | null }) => {
      if (reason === "not_now") await api.snoozeIdea(idea.id, IDEA_SNOOZE_DAYS);
      else await api.dismissIdea(idea.id);
    },
    onSuccess: (_, { idea, reason }) => undoable(t(reason === "not_now" ? "ideas.snoozed" : "ideas.dismissed"), idea),
    onError: failed,
    onSettled: invalidate,
  });
  const routine = useMutation({
    // A failure is told by the side-chat action.
    mutationFn: async (idea: Idea) => {
      if ((await sideChat.run({ text: t("ideas.routine.text", { title: idea.title }) })) === undefined) {
        throw new Error("not started");
      }
    },
    onSuccess: () => toast(t("ideas.routine.asked")),
  });
  const refresh = useMutation({
    mutationFn: () => api.refreshIdeas(),
    onError: (error) => toast.error(refreshFailureText(error)),
    onSettled: invalidate,
  });
  const markSeen = useMutation({ mutationFn: () => api.markIdeasSeen(), onSettled: invalidate });

  const openChat = (chatId: string) => sideChat.run({ chatId });
  return { start, decline, routine, refresh, markSeen, openChat };
}

export type IdeaActions = ReturnType<typeof useIdeaActions>;
