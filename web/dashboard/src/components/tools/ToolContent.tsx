import { toolDocument } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import { useMemo, useState } from "react";
import { useSidePanel } from "../../application/SidePanelWorkspace";
import { useToolState } from "../../hooks/useToolState";
import { ToolFrame, type ToolFrameTexts } from "./ToolFrame";
import { ToolSurface } from "./ToolSurface";
import { useAttachmentText } from "./useAttachmentText";

const TOOL_TEXTS: ToolFrameTexts = {
  earlierVersion: "tool.viewer.earlierVersion",
  alerts: {
    "source-conflict": "tool.viewer.sourceConflict",
    conflict: "tool.viewer.conflict",
    error: "tool.viewer.saveFailed",
  },
  restart: "tool.viewer.restart",
};

/** A tool file running in the side panel, with its app data, its versions and its source. */
export function ToolContent({ file }: { file: { readonly id: string; readonly filename: string } }) {
  const panel = useSidePanel();
  const text = useAttachmentText(file.id);
  const state = useToolState(file.id, false, panel.setFileSaveStatus);
  const [generation, setGeneration] = useState(0);
  const [session] = useState(() => crypto.randomUUID());
  const channel = `${session}:${generation}`;
  const document = useMemo(
    () => (text.data === undefined ? null : toolDocument(text.data, { channel, transport: "native" })),
    [text.data, channel],
  );
  const app = state.app.data;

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
  return (
    <ToolFrame
      fileId={file.id}
      app={app}
      state={state}
      texts={TOOL_TEXTS}
      onRestart={() => setGeneration(generation + 1)}
    >
      <ToolSurface
        key={generation}
        title={file.filename}
        document={document}
        bridgeChannel={channel}
        onStateRequest={state.handleRequest}
      />
    </ToolFrame>
  );
}
