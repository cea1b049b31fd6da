import { useMutation, useQueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { useApplicationApi, type Attachment } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { MAX_ATTACHMENT_BYTES, MAX_ATTACHMENTS } from "../../lib/chat/attachment-limits";
import { queryKeys } from "../../lib/query-keys";

/** Why a choice of files is refused before anything is sent, or null when it may be uploaded. */
export function uploadRefusal(files: readonly Pick<File, "size">[]): string | null {
  if (files.length > MAX_ATTACHMENTS) return t("chat.composer.tooManyFiles", { count: MAX_ATTACHMENTS });
  if (files.some((file) => file.size > MAX_ATTACHMENT_BYTES)) return t("chat.composer.fileTooLarge");
  return null;
}

function failureText(error: unknown): string {
  return error instanceof Error && error.message !== "" ? error.message : t("chat.composer.uploadFailed");
}

/** Uploads files, side by side, into the main conversation, then refreshes the Library. */
export function useLibraryUpload(homeChatId: string | undefined) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const mutation = useMutation({
    mutationFn: (files: readonly File[]) =>
      Promise.all(
        files.map((file) =>
          api.uploadChatAttachment(homeChatId!, {
            name: file.name,
            type: file.type || "application/octet-stream",
            data: file,
          }),
        ),
      ),
    onSuccess: (records: Attachment[]) => {
      toast.success(
        records.length === 1
          ? t("library.added", { name: records[0]!.filename })
          : t("library.addedCount", { count: records.length }),
      );
    },
    onError: (error) => toast.error(failureText(error)),
    onSettled: () => queryClient.invalidateQueries({ queryKey: queryKeys.agentFiles }),
  });
  const upload = (files: readonly File[]) => {
    if (files.length === 0 || homeChatId === undefined) return;
    const refusal = uploadRefusal(files);
    if (refusal !== null) toast.error(refusal);
    else mutation.mutate(files);
  };
  return { upload, uploading: mutation.isPending, ready: homeChatId !== undefined };
}
