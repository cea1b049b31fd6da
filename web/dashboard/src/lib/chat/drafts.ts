/** What the user has typed and attached in each chat's composer, until it is sent. */

/** The media type of a file whose type the system does not know. */
export const UNKNOWN_MEDIA_TYPE = "application/octet-stream";

export interface DraftFile {
  readonly id: string;
  readonly file: File;
  readonly filename: string;
  readonly mediaType: string;
  /** The object URL of the file's preview (null where the page cannot make one), revoked when the file leaves. */
  readonly url: string | null;
}

export interface ChatDraft {
  readonly text: string;
  readonly files: readonly DraftFile[];
}

const EMPTY: ChatDraft = { text: "", files: [] };

function objectUrl(file: File): string | null {
  return typeof URL.createObjectURL === "function" ? URL.createObjectURL(file) : null;
}

/** A file as the composer holds it, under a new id. */
export function draftFile(file: File, id: string = crypto.randomUUID()): DraftFile {
  return { id, file, filename: file.name, mediaType: file.type || UNKNOWN_MEDIA_TYPE, url: objectUrl(file) };
}

function revoke(files: readonly DraftFile[]): void {
  for (const file of files) if (file.url !== null) URL.revokeObjectURL(file.url);
}

function isEmptyDraft(draft: ChatDraft): boolean {
  return draft.text === "" && draft.files.length === 0;
}

export class ChatDraftStore {
  private readonly drafts = new Map<string, ChatDraft>();
  private readonly submitting = new Set<string>();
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

  addFiles(chatId: string, files: readonly DraftFile[]): void {
    if (files.length > 0) this.setFiles(chatId, [...this.get(chatId).files, ...files]);
  }

  /** Takes the files with these ids out of the draft and releases their previews. */
  removeFiles(chatId: string, ids: ReadonlySet<string>): void {
    const files = this.get(chatId).files;
    const leaving = files.filter((file) => ids.has(file.id));
    if (leaving.length === 0) return;
    revoke(leaving);
    this.setFiles(
      chatId,
      files.filter((file) => !ids.has(file.id)),
    );
  }

  /** Empties the text only if it is still the text that was sent. */
  clearTextIfMatches(chatId: string, text: string): void {
    const draft = this.drafts.get(chatId);
    if (draft && draft.text.trim() === text) this.set(chatId, { ...draft, text: "" });
  }

  /** Whether a message of this chat is being uploaded and handed over. */
  isSubmitting(chatId: string): boolean {
    return this.submitting.has(chatId);
  }

  /** Marks the chat as submitting; false when it already was, so that a message is sent once. */
  beginSubmit(chatId: string): boolean {
    if (this.submitting.has(chatId)) return false;
    this.submitting.add(chatId);
    this.notify();
    return true;
  }

  endSubmit(chatId: string): void {
    if (this.submitting.delete(chatId)) this.notify();
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  dispose(): void {
    for (const draft of this.drafts.values()) revoke(draft.files);
    this.drafts.clear();
    this.submitting.clear();
    this.listeners.clear();
  }

  private notify(): void {
    for (const listener of [...this.listeners]) listener();
  }
}
