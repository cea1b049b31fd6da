import type { ChatStatus } from "ai";
import { memo, useEffect, useLayoutEffect, useRef, type DragEvent, type KeyboardEvent } from "react";
import { toast } from "sonner";
import { errorText } from "@lumaro/core";
import { t } from "@lumaro/localization";
import { useApplicationRuntime } from "../../../application/runtime";
import type { MessageInput } from "../../../lib/chat/attachments";
import { AddMenu } from "./AddMenu";
import { AttachmentTiles } from "./AttachmentTiles";
import { isComposing } from "./composing";
import { DictationButton } from "./DictationButton";
import { joinWords } from "./dictated-text";
import { SendButton, sendButtonState } from "./SendButton";
import { SKILL_LIST_ID, SkillList, skillOptionId } from "./SkillList";
import { useAutosize } from "./useAutosize";
import { useComposerDictation } from "./useComposerDictation";
import { useComposerDraft } from "./useComposerDraft";
import { useSkillPicker } from "./useSkillPicker";
import { useSubmitMessage } from "./useSubmitMessage";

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

/** A capture the user declined or cancelled in the browser's own picker: nothing to tell. */
function isDeclined(error: unknown): boolean {
  return error instanceof Error && (error.name === "NotAllowedError" || error.name === "AbortError");
}

const hasFiles = (event: DragEvent) => event.dataTransfer.types.includes("Files");

/**
 * The message field with its attachments, skill picker, dictation and send button. Memoised: a streaming reply
 * re-renders its conversation for every word.
 */
export const ChatComposer = memo(function ChatComposer({
  chatId,
  agentName,
  status,
  busy,
  disabled = false,
  onSend,
  onStop,
  autoFocus = false,
  placeholder,
  plain = false,
}: ChatComposerProps) {
  const field = useRef<HTMLTextAreaElement>(null);
  const caretToEnd = useRef(false);
  const runtime = useApplicationRuntime();
  const { draft, submitting, setText, attach, removeFile } = useComposerDraft(chatId);
  const dictation = useComposerDictation(chatId, field);
  const submit = useSubmitMessage({ chatId, variant: plain ? "plain" : "chat", onSend, onSubmitting: dictation.stop });
  const replaceText = (text: string) => {
    caretToEnd.current = true;
    setText(text);
  };
  const picker = useSkillPicker(draft.text, !plain, replaceText);

  const shown = joinWords(draft.text, dictation.interim);
  useAutosize(field, shown);
  useLayoutEffect(() => {
    const element = field.current;
    if (!caretToEnd.current || !element) return;
    caretToEnd.current = false;
    element.setSelectionRange(element.value.length, element.value.length);
  }, [shown]);
  useEffect(() => {
    if (autoFocus) field.current?.focus();
    // Only when the composer opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const hasContent = draft.text.trim() !== "" || draft.files.length > 0;
  const replying = busy || status === "submitted" || status === "streaming";
  const button = sendButtonState(submitting, hasContent, replying);
  const sendDisabled = disabled || button !== "send";
  const label = dictation.listening
    ? t("chat.composer.listening")
    : (placeholder ?? t("composer.placeholder", { name: agentName }));

  const trySubmit = () => {
    if (!sendDisabled) void submit();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (picker.onKeyDown(event)) {
      event.preventDefault();
      return;
    }
    if (event.key === "Enter" && !event.shiftKey && !isComposing(event)) {
      event.preventDefault();
      trySubmit();
    } else if (event.key === "Backspace" && draft.text === "" && draft.files.length > 0) {
      event.preventDefault();
      removeFile(draft.files.at(-1)!.id);
    }
  };

  const takeScreenshot = () => {
    runtime.captureScreenshot().then(
      (file) => file && attach([file]),
      (error: unknown) => isDeclined(error) || toast.error(errorText(error)),
    );
  };

  return (
    <form
      // The field draws no focus ring of its own: the whole composer shows where typing goes.
      className="relative rounded-2xl border border-border bg-card text-card-foreground shadow-sm has-[textarea:focus-visible]:outline-2 has-[textarea:focus-visible]:outline-offset-2 has-[textarea:focus-visible]:outline-ring"
      data-testid="chat-composer"
      onSubmit={(event) => {
        event.preventDefault();
        trySubmit();
      }}
      onDragOver={(event) => hasFiles(event) && event.preventDefault()}
      onDrop={(event) => {
        if (!hasFiles(event)) return;
        event.preventDefault();
        attach([...event.dataTransfer.files]);
      }}
    >
      {picker.open ? <SkillList picker={picker} /> : null}
      <AttachmentTiles files={draft.files} onRemove={removeFile} />
      <textarea
        ref={field}
        rows={1}
        className="block max-h-48 w-full resize-none overflow-y-auto border-0 bg-transparent px-4 pt-3 pb-1 text-[15px] leading-6 outline-none placeholder:text-muted-foreground"
        value={shown}
        readOnly={dictation.interim !== ""}
        disabled={disabled}
        placeholder={label}
        aria-label={label}
        aria-controls={picker.open ? SKILL_LIST_ID : undefined}
        aria-activedescendant={picker.open && picker.skills?.length ? skillOptionId(picker.highlight) : undefined}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={onKeyDown}
        onPaste={(event) => {
          const files = [...event.clipboardData.files];
          if (files.length === 0) return;
          event.preventDefault();
          attach(files);
        }}
      />
      <div className="flex items-center justify-between gap-2 px-2 pb-2">
        <div className="flex items-center gap-1">
          {plain ? null : (
            <AddMenu
              disabled={disabled}
              field={field}
              onFiles={attach}
              onScreenshot={takeScreenshot}
              onUseSkill={() => replaceText("/")}
            />
          )}
        </div>
        <div className="flex items-center gap-1">
          {dictation.supported && (draft.text === "" || dictation.listening) ? (
            <DictationButton
              listening={dictation.listening}
              disabled={disabled}
              onStart={dictation.start}
              onStop={dictation.stop}
            />
          ) : null}
          <SendButton state={button} disabled={sendDisabled} onStop={onStop} />
        </div>
      </div>
    </form>
  );
});
