/** Errors of the conversation's engine: each carries the exact text the conversation shows. */
import { t, type MessageKey } from "@lumaro/localization";

export class ChatError extends Error {
  constructor(readonly key: MessageKey) {
    super(t(key));
    this.name = "ChatError";
  }
}

export function chatError(key: MessageKey): ChatError {
  return new ChatError(key);
}
