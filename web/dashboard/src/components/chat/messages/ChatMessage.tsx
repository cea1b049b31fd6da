import type { Approval } from "@lumaro/client";
import { isTextPart, type ConversationMessage } from "../../../lib/chat/messages";

export interface ChatMessageProps {
  readonly message: ConversationMessage;
  readonly chatId: string;
  readonly agentName: string;
  /** The reply is streaming into this message now. */
  readonly streaming: boolean;
  /** The reply's run has ended or was stopped, so nothing of it is live any more. */
  readonly settled: boolean;
  /** The message opens a new calendar day (a date line is shown before it). */
  readonly opensDay: boolean;
  /** Tool call id → the decided approval of that call. */
  readonly decisions: ReadonlyMap<string, Approval>;
  /** Tool call id → the id of the pending approval the call waits for. */
  readonly pending: ReadonlyMap<string, string>;
}

/** One message of the thread: a user message, a reply, a post or a helper's result. */
export function ChatMessage({ message }: ChatMessageProps) {
  const text = message.parts
    .filter(isTextPart)
    .map((part) => part.text)
    .join("\n");
  if (text === "") return null;
  return <div data-role={message.role}>{text}</div>;
}
