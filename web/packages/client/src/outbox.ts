/**
 * Gives each message the user sends a stable client identifier until the
 * platform accepts it, so that a retried send is recognised as a duplicate.
 */
export class Outbox {
  private readonly entries = new Map<string, string>();
  private sequence = 0;

  private static key(chatId: string, text: string, attachmentIds: readonly string[]): string {
    return JSON.stringify([chatId, text, attachmentIds]);
  }

  clientId(chatId: string, text: string, attachmentIds: readonly string[]): string {
    const key = Outbox.key(chatId, text, attachmentIds);
    const existing = this.entries.get(key);
    if (existing !== undefined) return existing;
    this.sequence += 1;
    const random = Math.random().toString(36).slice(2, 12).padEnd(10, "0");
    const id = `${Date.now().toString(36)}-${this.sequence.toString(36)}-${random}`;
    this.entries.set(key, id);
    return id;
  }

  accepted(chatId: string, text: string, attachmentIds: readonly string[]): void {
    this.entries.delete(Outbox.key(chatId, text, attachmentIds));
  }
}
