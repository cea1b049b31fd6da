import { useCallback, type RefObject } from "react";
import { toast } from "sonner";
import { useApplicationRuntime } from "../../../application/runtime";
import { useChatStream } from "../ChatStreamProvider";
import { joinWords } from "./dictated-text";
import { useDictation } from "./useDictation";

/**
 * Dictation into one chat's draft: the desktop's own into the focused field,
 * else the webview's recognizer, whose final phrases join the draft.
 */
export function useComposerDictation(chatId: string, field: RefObject<HTMLTextAreaElement | null>) {
  const { drafts } = useChatStream();
  const runtime = useApplicationRuntime();
  const startNative = useCallback(async () => {
    field.current?.focus();
    await runtime.startDictation();
  }, [field, runtime]);
  return useDictation({
    onPhrase: (phrase) => drafts.setText(chatId, joinWords(drafts.get(chatId).text, phrase)),
    onError: (message) => toast.error(message),
    startNative,
  });
}
