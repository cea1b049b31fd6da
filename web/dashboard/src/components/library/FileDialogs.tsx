import { Dialog } from "@base-ui/react/dialog";
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { toast } from "sonner";
import { useApplicationApi, type AgentFile, type AttachmentReference } from "@lumaro/client";
import { localization, t } from "@lumaro/localization";
import { BACKDROP_CLASS, ConfirmDialog, DIALOG_TITLE_CLASS, dialogClass, FormActions } from "@lumaro/ui";
import { displayName } from "../../lib/files/file-kinds";
import { MAX_SEARCH_CHARS } from "../../lib/files/library-filters";
import { queryKeys } from "../../lib/query-keys";

const MAX_TITLE_CHARS = MAX_SEARCH_CHARS;

function failureText(error: unknown): string {
  return error instanceof Error && error.message ? error.message : t("viewer.readFailed");
}

export function RenameDialog({ file, onClose }: { file: AgentFile; onClose(): void }) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const [title, setTitle] = useState(displayName(file));
  const rename = useMutation({
    mutationFn: (value: string) => api.renameAgentFile(file.id, value),
    onSuccess: (renamed) => {
      toast.success(t("library.renamed", { name: displayName(renamed) }));
      onClose();
    },
    onError: (error) => toast.error(failureText(error)),
    onSettled: () => queryClient.invalidateQueries({ queryKey: queryKeys.agentFiles }),
  });
  const trimmed = title.trim();
  return (
    <Dialog.Root open onOpenChange={(open) => !open && onClose()}>
      <Dialog.Portal>
        <Dialog.Backdrop className={BACKDROP_CLASS} />
        <Dialog.Popup className={dialogClass()}>
          <Dialog.Title className={DIALOG_TITLE_CLASS}>
            {t("library.renameTitle", { name: displayName(file) })}
          </Dialog.Title>
          <form
            onSubmit={(event) => {
              event.preventDefault();
              if (trimmed !== "") rename.mutate(trimmed);
            }}
          >
            <input
              className="w-full rounded-lg border border-border bg-background px-2.5 py-1.5 text-[13px]"
              aria-label={t("library.renameField")}
              value={title}
              maxLength={MAX_TITLE_CHARS}
              onChange={(event) => setTitle(event.target.value)}
            />
            <FormActions
              cancelLabel={t("library.cancel")}
              submitLabel={t("library.save")}
              submitDisabled={trimmed === "" || rename.isPending}
            />
          </form>
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

/** Where a file is used, as a conjunction list: the main conversation and each side chat. */
export function usedIn(references: readonly AttachmentReference[]): string {
  const places = references.map((reference) =>
    reference.home ? t("library.mainConversation") : reference.title?.trim() || t("library.sideChat"),
  );
  return localization.formatList(places, { type: "conjunction" });
}

export function DeleteDialog({ file, onClose }: { file: AgentFile; onClose(): void }) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const references = useQuery({
    queryKey: [...queryKeys.agentFiles, file.id, "references"],
    queryFn: ({ signal }) => api.listAgentFileReferences(file.id, { signal }),
    retry: false,
  });
  const remove = useMutation({
    mutationFn: () => api.deleteAgentFile(file.id),
    onSuccess: () => {
      toast.success(t("library.deleted", { name: displayName(file) }));
      onClose();
    },
    onError: (error) => toast.error(failureText(error)),
    onSettled: () => queryClient.invalidateQueries({ queryKey: queryKeys.agentFiles }),
  });
  const detail = references.isPending
    ? t("library.deleteChecking")
    : references.data && references.data.length > 0
      ? t("library.deleteUsed", { conversations: usedIn(references.data) })
      : t("library.deleteUnused");
  return (
    <ConfirmDialog
      open
      title={t("library.deleteTitle", { name: displayName(file) })}
      detail={detail}
      cancelLabel={t("library.cancel")}
      confirmLabel={t("library.delete")}
      confirmDisabled={remove.isPending}
      onConfirm={() => remove.mutate()}
      onCancel={onClose}
      testId="library-delete"
    />
  );
}
