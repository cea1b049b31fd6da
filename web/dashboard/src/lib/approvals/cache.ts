/** The cached list of pending approvals, kept current by the agent's stream. */
import type { QueryClient } from "@tanstack/react-query";
import type { Approval, PlatformEvent, PlatformEventOf } from "@lumaro/client";

export type ApprovalEvent = PlatformEventOf<"approval">;

export const approvalKeys = {
  /** Every approval query; invalidating it also refreshes each conversation's approvals. */
  all: ["approvals"] as const,
  pending: ["approvals"] as const,
  chat: (chatId: string) => ["approvals", "chat", chatId] as const,
};

export const permissionsKey = ["permissions"] as const;

/** How often the pending approvals are read again while shown. */
export const APPROVALS_POLL_MS = 60_000;

function argumentsText(value: unknown): string {
  return typeof value === "string" ? value : JSON.stringify(value ?? null);
}

/** The list after one event: the event's approval removed, then listed again while pending. */
export function withApprovalEvent(list: readonly Approval[], event: ApprovalEvent, now: string): Approval[] {
  if (event.status === "pending" && list.some((approval) => approval.id === event.id)) return [...list];
  const rest = list.filter((approval) => approval.id !== event.id);
  if (event.status !== "pending") return rest;
  return [
    ...rest,
    {
      id: event.id,
      tool_name: event.tool_name,
      arguments_json: argumentsText(event.arguments),
      chat_id: event.chat_id,
      delivery_chat_id: event.delivery_chat_id,
      tool_call_id: event.tool_call_id,
      status: "pending",
      action: event.action,
      expires_at: event.expires_at,
      created_at: now,
      resolved_at: null,
    },
  ];
}

/** Applies an "approval" event to the cached list at once, then reads the approvals again. */
export function applyApprovalEvent(queryClient: QueryClient, event: ApprovalEvent): void {
  const now = new Date().toISOString();
  queryClient.setQueryData<Approval[]>(approvalKeys.pending, (list) => withApprovalEvent(list ?? [], event, now));
  void queryClient.invalidateQueries({ queryKey: approvalKeys.all });
}

/** Removes a resolved approval from the cached list. */
export function withoutApproval(queryClient: QueryClient, id: string): void {
  queryClient.setQueryData<Approval[]>(approvalKeys.pending, (list) => list?.filter((approval) => approval.id !== id));
}

/** The whole-window listener that applies approval events to the cache. */
export function approvalSync(queryClient: QueryClient) {
  return {
    onEvent(event: PlatformEvent) {
      if (event.type === "approval") applyApprovalEvent(queryClient, event);
    },
  };
}
