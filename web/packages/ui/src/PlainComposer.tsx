import { ArrowUp } from "lucide-react";
import { useState, type FormEvent, type KeyboardEvent } from "react";
import { ICON_BUTTON_CLASS } from "./classes";

export interface PlainComposerProps {
  readonly placeholder: string;
  readonly sendLabel: string;
  readonly disabled?: boolean;
  /** Gets the trimmed text; the field is emptied when it settles without an error. */
  onSend(text: string): Promise<unknown> | void;
  readonly testId?: string;
}

/** A one-field composer without attachments: Enter sends, Shift+Enter breaks the line; empty text sends nothing. */
export function PlainComposer({ placeholder, sendLabel, disabled = false, onSend, testId }: PlainComposerProps) {
  const [text, setText] = useState("");
  const [sending, setSending] = useState(false);
  const blocked = disabled || sending;
  const send = async () => {
    const trimmed = text.trim();
    if (trimmed === "" || blocked) return;
    setSending(true);
    try {
      await onSend(trimmed);
      setText("");
    } catch {
      // The caller tells what failed; the text stays for another try.
    } finally {
      setSending(false);
    }
  };
  const submit = (event: FormEvent) => {
    event.preventDefault();
    void send();
  };
  const keydown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== "Enter" || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    void send();
  };
  return (
    <form
      className="flex items-end gap-2 rounded-xl border border-border bg-background px-3 py-2"
      onSubmit={submit}
      data-testid={testId}
    >
      <textarea
        className="max-h-40 min-h-6 flex-1 resize-none border-0 bg-transparent text-[14px] outline-none disabled:opacity-60"
        rows={1}
        value={text}
        placeholder={placeholder}
        aria-label={placeholder}
        disabled={blocked}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={keydown}
      />
      <button
        type="submit"
        className={ICON_BUTTON_CLASS}
        aria-label={sendLabel}
        disabled={blocked || text.trim() === ""}
      >
        <ArrowUp size={16} aria-hidden />
      </button>
    </form>
  );
}
