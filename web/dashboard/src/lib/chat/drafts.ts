/** What the user has typed and attached in each chat's composer, until it is sent. */

export interface DraftFile {
  readonly file: File;
  /** The object URL of the file's preview, revoked when the store is disposed. */
  readonly url: string | null;
}

export interface ChatDraft {
  readonly text: string;
  readonly files: readonly DraftFile[];
}

const EMPTY: ChatDraft = { text: "", files: [] };

function isEmptyDraft(draft: ChatDraft): boolean {
  return draft.text === "" && draft.files.length === 0;
}

export class ChatDraftStore {
  private readonly drafts = new Map<string, ChatDraft>();
  private readonly listeners = new Set<() => void>();

  get(chatId: string): ChatDraft {
    return this.drafts.get(chatId) ?? EMPTY;
  }

  /** Stores the draft; an empty one is deleted. */
  set(chatId: string, draft: ChatDraft): void {
    if (isEmptyDraft(draft)) {
      if (!this.drafts.delete(chatId)) return;
    } else {
      this.drafts.set(chatId, draft);
    }
    this.notify();
  }

  setText(chatId: string, text: string): void {
    this.set(chatId, { ...this.get(chatId), text });
  }

  setFiles(chatId: string, files: readonly DraftFile[]): void {
    this.set(chatId, { ...this.get(chatId), files });
  }

  /** Empties the text only if it is still the text that was sent. */
  clearTextIfMatches(chatId: string, text: string): void {
    const draft = this.drafts.get(chatId);
    if (draft && draft.text.trim() === text) this.set(chatId, { ...draft, text: "" });
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  dispose(): void {
    for (const draft of this.drafts.values()) {
      for (const file of draft.files) if (file.url !== null) URL.revokeObjectURL(file.url);
    }
    this.drafts.clear();
    this.listeners.clear();
  }

  private notify(): void {
    for (const listener of [...this.listeners]) listener();
  }
}
