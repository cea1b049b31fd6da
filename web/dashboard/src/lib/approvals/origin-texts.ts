/** How an approval's origin is told: a short note in the conversation, a sentence in the requests panel. */
import type { Approval } from "@lumaro/client";
import { t, type MessageKey } from "@lumaro/localization";
import { formatRelativeTime } from "../chat/time-texts";
import { approvalConversation, approvalOrigin, type ApprovalOrigin } from "./routing";

const NOTES: Readonly<Record<Exclude<ApprovalOrigin, "chat">, MessageKey>> = {
  task: "tool.request.fromTask",
  app: "tool.request.fromApp",
  checkIn: "tool.request.fromCheckIn",
  ideas: "tool.request.fromIdeas",
};

const ASKED: Readonly<Record<Exclude<ApprovalOrigin, "chat">, MessageKey>> = {
  task: "approvals.origin.task",
  app: "approvals.origin.app",
  checkIn: "approvals.origin.checkIn",
  ideas: "approvals.origin.ideas",
};

/** "From a scheduled task" and the like for background origins; nothing for conversations. */
export function originNote(approval: Pick<Approval, "chat_id">): string | null {
  const origin = approvalOrigin(approval.chat_id);
  return origin === "chat" ? null : t(NOTES[origin]);
}

/** "From your conversation, asked 5 minutes ago" and the like. */
export function askedText(
  approval: Pick<Approval, "chat_id" | "delivery_chat_id" | "created_at">,
  homeChatId: string | null,
  now: number,
): string {
  const origin = approvalOrigin(approval.chat_id);
  const time = formatRelativeTime(approval.created_at, now);
  if (origin !== "chat") return t(ASKED[origin], { time });
  const home = homeChatId !== null && approvalConversation(approval.chat_id, approval.delivery_chat_id) === homeChatId;
  return t(home ? "approvals.origin.home" : "approvals.origin.chat", { time });
}
