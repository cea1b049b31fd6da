import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useRef } from "react";
import { toast } from "sonner";
import { useApplicationApi, type Attachment } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { useApplicationRuntime } from "../../../application/runtime";
import type { MessageInput } from "../../../lib/chat/attachments";
import type { DraftFile } from "../../../lib/chat/drafts";
import { queryKeys } from "../../../lib/query-keys";
import { useChatStream } from "../ChatStreamProvider";

export interface SubmitOptions {
  readonly chatId: string;
  readonly variant: "plain" | "chat";
  onSend(input: MessageInput): Promise<void> | void;
  /** Called before anything is uploaded (dictation stops). */
  onSubmitting(): void;
}

function uploadFailureText(error: unknown): string {
  return error instanceof Error && error.message !== "" ? error.message : t("chat.composer.uploadFailed");
}

/**
 * Sends the chat's draft once: its files are uploaded side by side, then the
 * text and the attachment records are handed over. Until that settles the
 * chat counts as submitting and another submit does nothing. Only what was
 * sent leaves the draft: text typed meanwhile and files attached meanwhile stay.
 */
export function useSubmitMessage({ chatId, variant, onSend, onSubmitting }: SubmitOptions) {
  const { drafts } = useChatStream();
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const { analytics } = useApplicationRuntime();
  const latest = useRef({ onSend, onSubmitting });
  latest.current = { onSend, onSubmitting };

  const upload = useCallback(
    async (file: DraftFile): Promise<Attachment> => {
      const record = await api.uploadChatAttachment(chatId, {
        name: file.filename,
        type: file.mediaType,
        data: file.file,
      });
      void queryClient.invalidateQueries({ queryKey: queryKeys.agentFiles });
      return record;
    },
    [api, chatId, queryClient],
  );

  const hand = useCallback(
    async (text: string, files: readonly DraftFile[]) => {
      let attachments: Attachment[];
      try {
        attachments = await Promise.all(files.map(upload));
      } catch (error) {
        toast.error(uploadFailureText(error));
        analytics.exception(error);
        return;
      }
      try {
        await latest.current.onSend({ text, attachments });
      } catch (error) {
        analytics.exception(error);
        return;
      }
      analytics.messageSubmitted(attachments.length, variant);
      drafts.clearTextIfMatches(chatId, text);
      drafts.removeFiles(chatId, new Set(files.map((file) => file.id)));
    },
    [upload, analytics, variant, drafts, chatId],
  );

  return useCallback(async () => {
    const draft = drafts.get(chatId);
    const text = draft.text.trim();
    if (text === "" && draft.files.length === 0) return;
    if (!drafts.beginSubmit(chatId)) return;
    latest.current.onSubmitting();
    try {
      await hand(text, draft.files);
    } finally {
      drafts.endSubmit(chatId);
    }
  }, [drafts, chatId, hand]);
}
