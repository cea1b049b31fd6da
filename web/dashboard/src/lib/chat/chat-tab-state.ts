/** The one conversation shown in this window, for those that must know (notifications, read marks). */
export class ChatTabState {
  private chatId: string | null = null;
  private readonly listeners = new Set<() => void>();

  get = (): string | null => this.chatId;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  };

  /** Marks the chat as shown; the closer clears it only if it still holds that chat. */
  open(chatId: string): () => void {
    this.change(chatId);
    return () => {
      if (this.chatId === chatId) this.change(null);
    };
  }

  private change(chatId: string | null): void {
    if (this.chatId === chatId) return;
    this.chatId = chatId;
    for (const listener of [...this.listeners]) listener();
  }
}
