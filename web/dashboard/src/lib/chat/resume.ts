/** Readies a conversation for a resumed run, whose events are replayed from the run's start. */
import type { ConversationMessage } from "./messages";
import { replyMetadata } from "./metadata";

/**
 * Drops the run's partial reply and ends the list with an empty reply of the
 * run's id, so that the replay fills exactly that message, once.
 */
export function prepareResume(messages: readonly ConversationMessage[], runId: string): ConversationMessage[] {
  return [
    ...messages.filter((message) => message.id !== runId),
    { id: runId, role: "assistant", metadata: replyMetadata(runId), parts: [] },
  ];
}
