/** The id a user message is sent again under. */
import type { ConversationMessage } from "./messages";

/**
 * A message the platform never acknowledged keeps its id, so that the platform
 * recognises the repeated submission by its client id; one already saved or
 * acknowledged is a new message and gets a new id.
 */
export function retryMessageId(
  message: ConversationMessage,
  submittedInputs: { has(messageId: string): boolean },
  newId: () => string = () => crypto.randomUUID(),
): string {
  const acknowledged = message.metadata?.saved === true || submittedInputs.has(message.id);
  return acknowledged ? newId() : message.id;
}
