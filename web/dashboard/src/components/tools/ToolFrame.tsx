import { t } from "@lumaro/localization";
import { SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import { useState, type ReactNode } from "react";
import { useSidePanel } from "../../application/SidePanelWorkspace";
import type { GeneratedApp, ToolStateStatus } from "../../lib/tools/tool-state";
import { ToolVersions } from "./ToolVersions";
import { useAttachmentText } from "./useAttachmentText";

type View = "app" | "versions" | "source";
type TextKey = Parameters<typeof t>[0];
type AlertStatus = "source-conflict" | "conflict" | "error";

/** The texts that differ between a tool and an interactive answer. */
export interface ToolFrameTexts {
  readonly earlierVersion: TextKey;
  readonly alerts: Readonly<Record<AlertStatus, TextKey>>;
  /** The button that starts the app afresh: Restart or Reload. */
  readonly restart: TextKey;
}

const STATUS_TEXT: Partial<Record<ToolStateStatus, TextKey>> = {
  saving: "viewer.interactive.saving",
  loading: "viewer.interactive.loadingData",
  saved: "viewer.interactive.saved",
};

/** The status line's text for a save status; nothing before the first request. */
export function statusText(status: ToolStateStatus): string | null {
  if (status === "idle") return null;
  return t(STATUS_TEXT[status] ?? "viewer.interactive.notSaved");
}

const ALERT_ACTIONS: Readonly<Record<AlertStatus, TextKey>> = {
  "source-conflict": "viewer.interactive.openCurrent",
  conflict: "viewer.interactive.reloadSaved",
  error: "viewer.interactive.retrySave",
};

function isAlertStatus(status: ToolStateStatus): status is AlertStatus {
  return status in ALERT_ACTIONS;
}

export interface ToolFrameProps {
  readonly fileId: string;
  readonly app: GeneratedApp;
  readonly state: { readonly status: ToolStateStatus; readonly hasUnsavedChanges: boolean; retry(): unknown };
  readonly texts: ToolFrameTexts;
  /** The status line; by default the text of the save status. */
  readonly statusLine?: string | null;
  /** Starts the app afresh, with its saved data loaded again. */
  onRestart(): void;
  /** The app itself, shown in the app view. */
  readonly children: ReactNode;
}

function SourceView({ fileId }: { fileId: string }) {
  const text = useAttachmentText(fileId);
  return <pre className="m-0 overflow-auto rounded-lg bg-muted p-3 text-[12px]">{text.data}</pre>;
}

/**
 * What surrounds an app in the side panel: the earlier-version notice, the
 * save alerts, the status line, and the switches to its versions and source.
 */
export function ToolFrame({ fileId, app, state, texts, statusLine, onRestart, children }: ToolFrameProps) {
  const panel = useSidePanel();
  const [view, setView] = useState<View>("app");
  const openFile = (file: GeneratedApp["current_attachment"]) =>
    panel.showItem({ kind: "file", id: file.id, title: file.title ?? file.filename, file });
  const earlier = app.current_attachment_id !== fileId;
  const alert = isAlertStatus(state.status) ? state.status : null;
  const alertAction = () => {
    if (alert === "source-conflict") openFile(app.current_attachment);
    else if (alert === "conflict") onRestart();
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
          <span>{t(texts.earlierVersion)}</span>
          <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={() => openFile(app.current_attachment)}>
            {t("viewer.interactive.openCurrent")}
          </button>
        </div>
      )}
      {alert !== null && (
        <div
          className="flex flex-wrap items-center justify-between gap-2 rounded-lg border border-destructive p-3 text-[13px]"
          role="alert"
        >
          <span>{t(texts.alerts[alert])}</span>
          <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={alertAction}>
            {t(ALERT_ACTIONS[alert])}
          </button>
        </div>
      )}
      <div className="flex flex-wrap items-center gap-2 text-[13px]">
        <span className="mr-auto text-muted-foreground" role="status">
          {statusLine === undefined ? statusText(state.status) : statusLine}
        </span>
        <button type="button" className={SECONDARY_BUTTON_CLASS} disabled={locked} onClick={() => toggle("versions")}>
          {t(view === "versions" ? "viewer.interactive.backToApp" : "viewer.interactive.versions")}
        </button>
        <button type="button" className={SECONDARY_BUTTON_CLASS} disabled={locked} onClick={() => toggle("source")}>
          {t(view === "source" ? "viewer.interactive.backToApp" : "viewer.interactive.source")}
        </button>
        {view === "app" && (
          <button type="button" className={SECONDARY_BUTTON_CLASS} disabled={locked} onClick={onRestart}>
            {t(texts.restart)}
          </button>
        )}
      </div>
      <div className="min-h-0 flex-1">
        {view === "versions" && (
          <ToolVersions
            app={app}
            canRestore={!locked}
            onOpen={(attachment) => {
              openFile(attachment);
              setView("app");
            }}
          />
        )}
        {view === "source" && <SourceView fileId={fileId} />}
        {view === "app" && children}
      </div>
    </div>
  );
}
