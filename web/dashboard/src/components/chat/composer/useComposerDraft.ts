import { useCallback, useMemo, useSyncExternalStore } from "react";
import { toast } from "sonner";
import { t } from "@lumaro/localization";
import { MAX_ATTACHMENTS, admitFiles, type AttachmentRefusal } from "../../../lib/chat/attachment-limits";
import { draftFile } from "../../../lib/chat/drafts";
import { useChatStream } from "../ChatStreamProvider";

const REFUSAL_TEXTS: Record<AttachmentRefusal, () => string> = {
  tooLarge: () => t("chat.composer.fileTooLarge"),
  tooMany: () => t("chat.composer.tooManyFiles", { count: MAX_ATTACHMENTS }),
};

/** One chat's draft in the hub's draft store, so that it outlives the composer. */
export function useComposerDraft(chatId: string) {
  const { drafts } = useChatStream();
  const subscribe = useCallback((listener: () => void) => drafts.subscribe(listener), [drafts]);
  const draft = useSyncExternalStore(subscribe, () => drafts.get(chatId));
  const submitting = useSyncExternalStore(subscribe, () => drafts.isSubmitting(chatId));

  const actions = useMemo(
    () => ({
      setText: (text: string) => drafts.setText(chatId, text),
      /** Adds the files that fit, each checked in turn; what does not fit is told once per reason. */
      attach(files: readonly File[]) {
        const { admitted, refusals } = admitFiles(drafts.get(chatId).files.length, files);
        drafts.addFiles(
          chatId,
          admitted.map((file) => draftFile(file)),
        );
        for (const refusal of refusals) toast.error(REFUSAL_TEXTS[refusal]());
      },
      removeFile: (id: string) => drafts.removeFiles(chatId, new Set([id])),
    }),
    [drafts, chatId],
  );

  return { draft, submitting, ...actions };
}
