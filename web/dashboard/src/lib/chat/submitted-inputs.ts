/** Messages the platform acknowledged, by the conversation's message id, until the stored history holds them. */
import type { Accepted, HistoryMessage } from "@lumaro/client";
import type { MessageInput } from "./attachments";
import type { ConversationMessage } from "./messages";
import { chatError } from "./chat-errors";

export interface SubmittedInput {
  readonly messageId: string;
  readonly chatId: string;
  readonly requestId: string;
  readonly input: MessageInput;
  readonly inputPersisted: boolean;
}

/** Records an acknowledgement; throws when it is empty or contradicts an earlier one of the same message. */
export function acknowledged(
  earlier: SubmittedInput | undefined,
  messageId: string,
  accepted: Accepted,
  input: MessageInput,
): SubmittedInput {
  if (!accepted.request_id || !accepted.chat_id) throw chatError("web.chat.error.notAcknowledged");
  if (earlier && (earlier.chatId !== accepted.chat_id || earlier.requestId !== accepted.request_id)) {
    throw chatError("web.chat.error.conflictingAcknowledgements");
  }
  return {
    messageId,
    chatId: accepted.chat_id,
    requestId: accepted.request_id,
    input,
    inputPersisted: earlier?.inputPersisted ?? false,
  };
}

/** Whether the stored history holds the submitted message. */
export function inHistory(rows: readonly HistoryMessage[], requestId: string, inputEntryId: string | null): boolean {
  return rows.some(
    (row) =>
      row.role === "user" && (row.request_id === requestId || (inputEntryId !== null && row.entry_id === inputEntryId)),
  );
}

/** The user's messages, each marked with the request its acknowledgement named. */
export function withRequestIds(
  messages: readonly ConversationMessage[],
  inputs: readonly SubmittedInput[],
): ConversationMessage[] {
  const requests = new Map(inputs.map((submitted) => [submitted.messageId, submitted.requestId]));
  return messages.map((message) => {
    const requestId = requests.get(message.id);
    if (message.metadata?.kind !== "user" || requestId === undefined || message.metadata.requestId === requestId)
      return message;
    return { ...message, metadata: { ...message.metadata, requestId } };
  });
}
