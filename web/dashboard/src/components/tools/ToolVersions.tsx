import { ProblemError, useApplicationApi } from "@lumaro/client";
import { localization, t } from "@lumaro/localization";
import { ConfirmDialog, SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import { useInfiniteQuery, useMutation, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { queryKeys } from "../../lib/query-keys";
import { nextRevisionOffset, revisionNumber } from "../../lib/tools/revisions";
import type { GeneratedApp } from "../../lib/tools/tool-state";

type Attachment = GeneratedApp["current_attachment"];

export interface ToolVersionsProps {
  app: GeneratedApp;
  /** False while the tool has unsaved changes. */
  canRestore: boolean;
  onOpen: (attachment: Attachment) => void;
}

function restoreFailure(error: unknown) {
  const conflict = error instanceof ProblemError && error.status === 409;
  return {
    title: t(conflict ? "tool.versions.conflict" : "tool.versions.failed"),
    detail: t("tool.versions.restoreFailedDetail"),
  };
}

/** An app's versions, newest first, each opened or made current again. */
export function ToolVersions({ app, canRestore, onOpen }: ToolVersionsProps) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const [chosen, setChosen] = useState<{ attachment: Attachment; expectedCurrent: string } | null>(null);
  const revisions = useInfiniteQuery({
    queryKey: queryKeys.appRevisions(app.id),
    queryFn: ({ pageParam, signal }) => api.listAppRevisions(app.id, pageParam, { signal }),
    initialPageParam: 0,
    getNextPageParam: nextRevisionOffset,
  });
  const restore = useMutation({
    mutationFn: (choice: { attachment: Attachment; expectedCurrent: string }) =>
      api.restoreAppRevision(app.id, choice.attachment.id, choice.expectedCurrent),
    onSuccess: async (restored) => {
      setChosen(null);
      await Promise.all([
        queryClient.invalidateQueries({ queryKey: ["generated-app"] }),
        queryClient.invalidateQueries({ queryKey: queryKeys.appRevisions(app.id) }),
        queryClient.invalidateQueries({ queryKey: queryKeys.agentFiles }),
      ]);
      onOpen(restored.current_attachment);
    },
    onError: () => setChosen(null),
  });
  const refresh = () => {
    restore.reset();
    setChosen(null);
    void queryClient.invalidateQueries({ queryKey: ["generated-app"] });
    void revisions.refetch();
  };

  const failure = restore.isError
    ? restoreFailure(restore.error)
    : revisions.isError
      ? { title: t("tool.versions.failed"), detail: t("tool.versions.loadFailedDetail") }
      : null;
  if (failure !== null) {
    return (
      <div className="flex flex-col items-start gap-2" role="alert">
        <p className="m-0 font-semibold">{failure.title}</p>
        <p className="m-0 text-[13px] text-muted-foreground">{failure.detail}</p>
        <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={refresh}>
          {t("tool.versions.refresh")}
        </button>
      </div>
    );
  }
  if (revisions.data === undefined) return <div className="h-24 animate-pulse rounded-lg bg-muted" />;
  return (
    <div className="flex flex-col gap-2" data-testid="tool-versions">
      {!canRestore && <p className="m-0 text-[13px] text-muted-foreground">{t("tool.versions.unsaved")}</p>}
      <ol className="m-0 flex list-none flex-col gap-1 p-0">
        {revisions.data.pages.flatMap((page) =>
          page.items.map((revision, index) => {
            const number = revisionNumber(page.total, page.offset, index);
            const current = revision.attachment_id === app.current_attachment_id;
            return (
              <li key={revision.attachment_id} className="flex items-center gap-2 rounded-lg px-2 py-1.5 text-[13px]">
                <span className="flex-1">
                  <span className="block font-medium">
                    {t(current ? "tool.versions.currentVersion" : "tool.versions.version", { number })}
                  </span>
                  <span className="text-muted-foreground">
                    {localization.formatDate(revision.created_at, { dateStyle: "medium", timeStyle: "short" })}
                  </span>
                </span>
                <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={() => onOpen(revision.attachment)}>
                  {t(current ? "files.open" : "tool.versions.preview")}
                </button>
                {!current && (
                  <button
                    type="button"
                    className={SECONDARY_BUTTON_CLASS}
                    disabled={!canRestore}
                    onClick={() =>
                      setChosen({ attachment: revision.attachment, expectedCurrent: app.current_attachment_id })
                    }
                  >
                    {t("tool.versions.restore")}
                  </button>
                )}
              </li>
            );
          }),
        )}
      </ol>
      {revisions.hasNextPage && (
        <button
          type="button"
          className={`${SECONDARY_BUTTON_CLASS} self-start`}
          disabled={revisions.isFetchingNextPage}
          onClick={() => void revisions.fetchNextPage()}
        >
          {t("tool.versions.more")}
        </button>
      )}
      <ConfirmDialog
        open={chosen !== null}
        title={t("tool.versions.confirmTitle")}
        detail={t("tool.versions.confirmDetail")}
        cancelLabel={t("common.cancel")}
        confirmLabel={t(restore.isPending ? "tool.versions.restoring" : "tool.versions.use")}
        confirmDisabled={restore.isPending}
        onConfirm={() => chosen !== null && restore.mutate(chosen)}
        onCancel={() => setChosen(null)}
      />
    </div>
  );
}
