import { toolDocument } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import { useMemo, useState } from "react";
import { useSidePanel } from "../../application/SidePanelWorkspace";
import { useToolState } from "../../hooks/useToolState";
import type { GeneratedApp, ToolStateStatus } from "../../lib/tools/tool-state";
import { ToolSurface } from "./ToolSurface";
import { ToolVersions } from "./ToolVersions";
import { useAttachmentText } from "./useAttachmentText";

type View = "app" | "versions" | "source";

const STATUS_TEXT: Partial<Record<ToolStateStatus, Parameters<typeof t>[0]>> = {
  saving: "viewer.interactive.saving",
  loading: "viewer.interactive.loadingData",
  saved: "viewer.interactive.saved",
};

function statusText(status: ToolStateStatus): string | null {
  if (status === "idle") return null;
  return t(STATUS_TEXT[status] ?? "viewer.interactive.notSaved");
}

const ALERTS = {
  "source-conflict": ["tool.viewer.sourceConflict", "viewer.interactive.openCurrent"],
  conflict: ["tool.viewer.conflict", "viewer.interactive.reloadSaved"],
  error: ["tool.viewer.saveFailed", "viewer.interactive.retrySave"],
} as const;

/** A tool file running in the side panel, with its app data, its versions and its source. */
export function ToolContent({ file }: { file: { readonly id: string; readonly filename: string } }) {
  const panel = useSidePanel();
  const text = useAttachmentText(file.id);
  const state = useToolState(file.id, false);
  const [view, setView] = useState<View>("app");
  const [generation, setGeneration] = useState(0);
  const [session] = useState(() => crypto.randomUUID());
  const channel = `${session}:${generation}`;
  const document = useMemo(
    () => (text.data === undefined ? null : toolDocument(text.data, { channel, transport: "native" })),
    [text.data, channel],
  );
  const app = state.app.data;
  const openCurrent = (current: GeneratedApp) =>
    panel.showItem({
      kind: "file",
      id: current.current_attachment_id,
      title: current.current_attachment.title ?? current.current_attachment.filename,
      file: current.current_attachment,
    });

  if (text.isError || state.app.isError) {
    return (
      <div className="flex flex-col items-start gap-2" role="alert">
        <p className="m-0 font-semibold">{t("tool.viewer.loadFailed")}</p>
        <p className="m-0 text-[13px] text-muted-foreground">{t("tool.viewer.loadFailedDetail")}</p>
        <button
          type="button"
          className={SECONDARY_BUTTON_CLASS}
          onClick={() => void Promise.all([text.refetch(), state.app.refetch()])}
        >
          {t("common.tryAgain")}
        </button>
      </div>
    );
  }
  if (document === null || app === undefined) {
    return (
      <div className="h-64 animate-pulse rounded-lg bg-muted" role="status" aria-label={t("tool.viewer.loading")} />
    );
  }
  const earlier = app.current_attachment_id !== file.id;
  const alert = state.status in ALERTS ? ALERTS[state.status as keyof typeof ALERTS] : null;
  const alertAction = () => {
    if (state.status === "source-conflict") openCurrent(app);
    else if (state.status === "conflict") setGeneration(generation + 1);
    else void state.retry();
  };
  const locked = state.hasUnsavedChanges;
  const toggle = (target: View) => setView(view === target ? "app" : target);
  return (
    <div className="flex h-full min-h-0 flex-col gap-3" data-testid="tool-viewer">
      {earlier && (
        <div
          className="flex flex-wrap items-center justify-between gap-2 rounded-lg bg-muted p-3 text-[13px]"
          role="note"
        >
          <span>{t("tool.viewer.earlierVersion")}</span>
          <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={() => openCurrent(app)}>
            {t("viewer.interactive.openCurrent")}
          </button>
        </div>
      )}
      {alert !== null && (
        <div
          className="flex flex-wrap items-center justify-between gap-2 rounded-lg border border-destructive p-3 text-[13px]"
          role="alert"
        >
          <span>{t(alert[0])}</span>
          <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={alertAction}>
            {t(alert[1])}
          </button>
        </div>
      )}
      <div className="flex flex-wrap items-center gap-2 text-[13px]">
        <span className="mr-auto text-muted-foreground" role="status">
          {statusText(state.status)}
        </span>
        <button type="button" className={SECONDARY_BUTTON_CLASS} disabled={locked} onClick={() => toggle("versions")}>
          {t(view === "versions" ? "viewer.interactive.backToApp" : "viewer.interactive.versions")}
        </button>
        <button type="button" className={SECONDARY_BUTTON_CLASS} disabled={locked} onClick={() => toggle("source")}>
          {t(view === "source" ? "viewer.interactive.backToApp" : "viewer.interactive.source")}
        </button>
        {view === "app" && (
          <button
            type="button"
            className={SECONDARY_BUTTON_CLASS}
            disabled={locked}
            onClick={() => setGeneration(generation + 1)}
          >
            {t("tool.viewer.restart")}
          </button>
        )}
      </div>
      <div className="min-h-0 flex-1">
        {view === "versions" && (
          <ToolVersions
            app={app}
            canRestore={!locked}
            onOpen={(attachment) => {
              panel.showItem({
                kind: "file",
                id: attachment.id,
                title: attachment.title ?? attachment.filename,
                file: attachment,
              });
              setView("app");
            }}
          />
        )}
        {view === "source" && <pre className="m-0 overflow-auto rounded-lg bg-muted p-3 text-[12px]">{text.data}</pre>}
        {view === "app" && (
          <ToolSurface
            key={generation}
            title={file.filename}
            document={document}
            bridgeChannel={channel}
            onStateRequest={state.handleRequest}
          />
        )}
      </div>
    </div>
  );
}
