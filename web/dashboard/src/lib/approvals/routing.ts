/** Where an approval is shown: the conversation it is routed to, and where it came from. */
import type { Approval } from "@lumaro/client";

export type ApprovalOrigin = "chat" | "task" | "app" | "checkIn" | "ideas";

const RELAY_PREFIX = "cron:relay:";

/** Background origins by chat id prefix; none of them has a conversation of its own. */
const BACKGROUND: readonly (readonly [string, ApprovalOrigin])[] = [
  ["cron:", "task"],
  ["integration:", "app"],
  ["heartbeat:", "checkIn"],
  ["ideas:", "ideas"],
];

export function approvalOrigin(originChatId: string): ApprovalOrigin {
  if (originChatId.startsWith(RELAY_PREFIX)) return "chat";
  return BACKGROUND.find(([prefix]) => originChatId.startsWith(prefix))?.[1] ?? "chat";
}

/** The conversation an approval is shown in, or null when it belongs to no conversation. */
export function approvalConversation(originChatId: string, deliveryChatId: string | null): string | null {
  if (deliveryChatId) return deliveryChatId;
  if (originChatId.startsWith(RELAY_PREFIX)) return originChatId.slice(RELAY_PREFIX.length) || null;
  return approvalOrigin(originChatId) === "chat" ? originChatId : null;
}

/** Whether the approval is shown in this conversation; approvals of no conversation go to the main one. */
export function approvalBelongsTo(
  originChatId: string,
  deliveryChatId: string | null,
  chatId: string,
  isHome: boolean,
): boolean {
  const routed = approvalConversation(originChatId, deliveryChatId);
  return routed === null ? isHome : routed === chatId;
}

/** Whether the approval waits on a tool step of this conversation: raised in it or routed to it. */
export function approvalOfConversation(approval: Approval, chatId: string): boolean {
  return approval.chat_id === chatId || approvalConversation(approval.chat_id, approval.delivery_chat_id) === chatId;
}

/** Oldest first, by creation time. */
export function oldestFirst(approvals: readonly Approval[]): Approval[] {
  return [...approvals].sort((a, b) => Date.parse(a.created_at) - Date.parse(b.created_at));
}
