import type { ChatStatus } from "ai";
import type { MessageInput } from "../../../lib/chat/attachments";

export interface ChatComposerProps {
  readonly chatId: string;
  readonly agentName: string;
  readonly status: ChatStatus;
  /** A reply is running (the chat library streams, or a run of this chat is live). */
  readonly busy: boolean;
  readonly disabled?: boolean;
  /** Settles when the message has been handed over; a rejection keeps the draft. */
  onSend(input: MessageInput): Promise<void> | void;
  onStop(): void;
  readonly autoFocus?: boolean;
  readonly placeholder?: string;
  /** Hides the add menu and the skill picker. */
  readonly plain?: boolean;
}

/** The message field with its attachments, skill picker, dictation and send button. */
export function ChatComposer(_props: ChatComposerProps) {
  return <div data-testid="chat-composer" />;
}
