import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useMemo, useState } from "react";
import { useApplicationApi, type Approval } from "@lumaro/client";
import { APPROVALS_POLL_MS, approvalKeys, permissionsKey, withoutApproval } from "../lib/approvals/cache";
import { sendAnswer, type ApprovalAnswer } from "../lib/approvals/decisions";
import { APPROVAL_CLOCK_MS } from "../lib/approvals/expiry";
import { approvalBelongsTo, approvalOfConversation, oldestFirst } from "../lib/approvals/routing";

const NO_APPROVALS: readonly Approval[] = [];

/** The approvals waiting anywhere, read without retries and again every minute. */
export function useApprovals() {
  const api = useApplicationApi();
  return useQuery({
    queryKey: approvalKeys.pending,
    queryFn: ({ signal }) => api.listApprovals({}, { signal }),
    retry: false,
    refetchInterval: APPROVALS_POLL_MS,
  });
}

/** The listed approvals still waiting for an answer (expired ones stay until the list drops them). */
function useWaiting(): readonly Approval[] {
  const data = useApprovals().data;
  return useMemo(
    () => (data ?? NO_APPROVALS).filter((item) => item.status === "pending" || item.status === "expired"),
    [data],
  );
}

/** Every waiting approval, oldest first. */
export function useWaitingApprovals(): readonly Approval[] {
  const waiting = useWaiting();
  return useMemo(() => oldestFirst(waiting), [waiting]);
}

export function useAnyApprovalPending(): boolean {
  return useWaiting().some((item) => item.status === "pending");
}

/** One conversation's approvals of every status, refreshed whenever the approvals are. */
function useChatApprovals(chatId: string) {
  const api = useApplicationApi();
  return useQuery({
    queryKey: approvalKeys.chat(chatId),
    queryFn: ({ signal }) => api.listChatApprovals(chatId, { signal }),
    retry: false,
    enabled: chatId !== "",
  });
}

/** Tool call id → the id of the pending approval shown in this conversation. */
export function usePendingApprovals(chatId: string, _isHome: boolean): ReadonlyMap<string, string> {
  const waiting = useWaiting();
  return useMemo(
    () =>
      new Map(
        waiting
          .filter((item) => item.status === "pending" && approvalOfConversation(item, chatId))
          .map((item) => [item.tool_call_id, item.id]),
      ),
    [waiting, chatId],
  );
}

/** Tool call id → the decided approval of that call in this conversation. */
export function useApprovalDecisions(chatId: string): ReadonlyMap<string, Approval> {
  const data = useChatApprovals(chatId).data;
  return useMemo(
    () =>
      new Map(
        (data ?? NO_APPROVALS).filter((item) => item.status !== "pending").map((item) => [item.tool_call_id, item]),
      ),
    [data],
  );
}

/** The approvals shown above this conversation's composer, oldest first. */
export function useConversationApprovals(chatId: string, isHome: boolean): readonly Approval[] {
  const waiting = useWaitingApprovals();
  return useMemo(
    () => waiting.filter((item) => approvalBelongsTo(item.chat_id, item.delivery_chat_id, chatId, isHome)),
    [waiting, chatId, isHome],
  );
}

/** Answers an approval; the list drops it at once on success and is read again either way. */
export function useResolveApproval() {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ approval, answer }: { approval: Approval; answer: ApprovalAnswer }) =>
      sendAnswer(api, approval, answer),
    onSuccess: (_result, { approval }) => {
      withoutApproval(queryClient, approval.id);
      void queryClient.invalidateQueries({ queryKey: approvalKeys.all });
      void queryClient.invalidateQueries({ queryKey: permissionsKey });
    },
    onError: () => void queryClient.invalidateQueries({ queryKey: approvalKeys.all }),
  });
}

/** The app an approval's action belongs to, for its name, tool names and accounts. */
export function useApprovalApp(slug: string | undefined) {
  const api = useApplicationApi();
  return useQuery({
    queryKey: ["integrations", "detail", slug ?? ""],
    queryFn: ({ signal }) => api.getIntegration(slug!, { signal }),
    enabled: slug !== undefined,
    retry: false,
  }).data;
}

/** The current time, read again every 30 seconds for expiry and waited times. */
export function useApprovalClock(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), APPROVAL_CLOCK_MS);
    return () => clearInterval(timer);
  }, []);
  return now;
}
