/** Sends a prepared sentence for a button, once however often it is pressed. */
import type { Accepted, Outbox, SendMessageInput } from "@lumaro/client";

export type SendMessage = (chatId: string, input: SendMessageInput) => Promise<Accepted>;
/** Records the platform's acknowledgement of a message in the stream hub. */
export type AcceptInput = (chatId: string, clientId: string, accepted: Accepted, text: string) => void;

const NO_ATTACHMENTS: readonly string[] = [];

export class ChatActionSender {
  private readonly inFlight = new Map<string, Promise<Accepted>>();

  constructor(
    private readonly sendMessage: SendMessage,
    private readonly acceptInput: AcceptInput,
    private readonly outbox: Pick<Outbox, "clientId" | "accepted">,
  ) {}

  send(chatId: string, text: string): Promise<Accepted> {
    const key = JSON.stringify([chatId, text]);
    const pending = this.inFlight.get(key);
    if (pending) return pending;
    const sent = this.deliver(chatId, text).finally(() => this.inFlight.delete(key));
    this.inFlight.set(key, sent);
    return sent;
  }

  private async deliver(chatId: string, text: string): Promise<Accepted> {
    const clientId = this.outbox.clientId(chatId, text, NO_ATTACHMENTS);
    const accepted = await this.sendMessage(chatId, { text, client_id: clientId });
    this.acceptInput(chatId, clientId, accepted, text);
    this.outbox.accepted(chatId, text, NO_ATTACHMENTS);
    return accepted;
  }
}
