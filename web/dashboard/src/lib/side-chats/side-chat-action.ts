/**
 * Opens a side chat by its chat id, or starts one, optionally sending a first
 * message into it. A failed attempt is remembered, so that trying the same
 * action again reuses the chat found and the message id chosen: a retry never
 * makes a second chat nor sends the message under a new id.
 */
import type { Accepted, SideChat } from "@lumaro/client";
import { t } from "@lumaro/localization";

export interface SideChatActionPorts {
  create(): Promise<SideChat>;
  /** The side chat with this chat id, active ones first; null when there is none. */
  find(chatId: string): Promise<SideChat | null>;
  restore(chat: SideChat): Promise<void>;
  send(chatId: string, text: string, messageId: string): Promise<Accepted>;
  accept(chatId: string, messageId: string, accepted: Accepted, text: string): void;
  newId(): string;
}

export interface SideChatRequest {
  readonly chatId?: string;
  readonly text?: string;
  /** Runs with the chat id just before the message is sent. */
  readonly before?: (chatId: string) => Promise<void>;
}

interface Attempt {
  readonly chatId: string | undefined;
  readonly text: string | undefined;
  chat?: SideChat;
  messageId?: string;
}

export class SideChatAction {
  private attempt: Attempt | null = null;

  constructor(private readonly ports: SideChatActionPorts) {}

  /** Resolves to the side chat to open; the remembered attempt is forgotten on success. */
  async run(request: SideChatRequest): Promise<SideChat> {
    const attempt = this.attemptFor(request);
    attempt.chat ??= await this.locate(request.chatId);
    if (request.text !== undefined) await this.deliver(attempt, attempt.chat, request);
    this.attempt = null;
    return attempt.chat;
  }

  private attemptFor({ chatId, text }: SideChatRequest): Attempt {
    const last = this.attempt;
    const retry = last !== null && last.chatId === chatId && (last.text === text || text === undefined);
    if (!retry) this.attempt = { chatId, text };
    return this.attempt!;
  }

  private async locate(chatId: string | undefined): Promise<SideChat> {
    if (chatId === undefined) return this.ports.create();
    const chat = await this.ports.find(chatId);
    if (chat === null) throw new Error(t("sidePanel.sideChatMissing"));
    return chat;
  }

  private async deliver(attempt: Attempt, chat: SideChat, request: SideChatRequest): Promise<void> {
    const text = request.text!;
    if (chat.archived_at !== null) {
      await this.ports.restore(chat);
      attempt.chat = { ...chat, archived_at: null };
    }
    await request.before?.(chat.chat_id);
    attempt.messageId ??= this.ports.newId();
    const accepted = await this.ports.send(chat.chat_id, text, attempt.messageId);
    this.ports.accept(chat.chat_id, attempt.messageId, accepted, text);
  }
}
