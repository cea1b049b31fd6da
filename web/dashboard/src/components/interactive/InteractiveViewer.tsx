import { t } from "@lumaro/localization";
import { SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import { useCallback, useEffect, useState } from "react";
import { useSidePanel } from "../../application/SidePanelWorkspace";
import { useToolState } from "../../hooks/useToolState";
import { readSavedValues, savedEnvelope, type SavedValues } from "../../lib/interactive/saved-data";
import type { InteractiveSpec, InteractiveValues } from "../../lib/interactive/types";
import { ToolFrame, type ToolFrameTexts } from "../tools/ToolFrame";
import { InteractiveContent } from "./InteractiveContent";
import { InteractiveHeader } from "./InteractiveHeader";
import { OpenFailed } from "./OpenFailed";
import { useInteractiveDocument } from "./useInteractiveDocument";

const FAILED_CLASS = "flex flex-col gap-2";

const ANSWER_TEXTS: ToolFrameTexts = {
  earlierVersion: "viewer.interactive.earlierVersion",
  alerts: {
    "source-conflict": "viewer.interactive.sourceConflict",
    conflict: "viewer.interactive.conflict",
    error: "viewer.interactive.saveFailed",
  },
  restart: "viewer.interactive.reload",
};

function Loading({ label }: { label: string }) {
  return <div className="h-40 animate-pulse rounded-lg bg-muted" role="status" aria-label={label} />;
}

/** An interactive answer in the side panel: an app whose values are saved as its app data. */
export function InteractiveViewer({ file }: { file: { readonly id: string } }) {
  const document = useInteractiveDocument(file.id);
  if (document.isPending) return <Loading label={t("viewer.interactive.loadingApp")} />;
  if (document.isError) return <OpenFailed className={FAILED_CLASS} onRetry={() => void document.refetch()} />;
  return <InteractiveApp key={file.id} fileId={file.id} spec={document.data} />;
}

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Loads the saved values once the app is known and again on every reload. */
function useSavedValues(
  spec: InteractiveSpec,
  state: ReturnType<typeof useToolState>,
  generation: number,
): [SavedValues | null, string | null, (update: (saved: SavedValues) => SavedValues) => void] {
  const [saved, setSaved] = useState<SavedValues | null>(null);
  const [error, setError] = useState<string | null>(null);
  const appKnown = state.app.data !== undefined;
  const { handleRequest } = state;
  useEffect(() => {
    if (!appKnown) return;
    let live = true;
    setSaved(null);
    setError(null);
    void handleRequest({ id: crypto.randomUUID(), operation: "get" }).then((answer) => {
      if (!live) return;
      if (!answer.ok) return setError(answer.message);
      try {
        setSaved(readSavedValues(spec, answer.result));
      } catch (failure) {
        setError(errorText(failure));
      }
    });
    return () => {
      live = false;
    };
  }, [appKnown, generation, spec, handleRequest]);
  const update = useCallback((change: (saved: SavedValues) => SavedValues) => {
    setSaved((current) => (current === null ? null : change(current)));
  }, []);
  return [saved, error, update];
}

function InteractiveApp({ fileId, spec }: { fileId: string; spec: InteractiveSpec }) {
  const panel = useSidePanel();
  const [invalid, setInvalid] = useState(false);
  const state = useToolState(fileId, invalid, panel.setFileSaveStatus);
  const [generation, setGeneration] = useState(0);
  const [saved, loadError, update] = useSavedValues(spec, state, generation);
  const app = state.app.data;
  const onValidity = useCallback((valid: boolean) => setInvalid(!valid), []);

  if (state.app.isError) return <OpenFailed className={FAILED_CLASS} onRetry={() => void state.app.refetch()} />;
  if (app === undefined) return <Loading label={t("viewer.interactive.loadingApp")} />;

  const reload = () => {
    setInvalid(false);
    setGeneration(generation + 1);
  };
  const change = (values: InteractiveValues) => {
    if (saved === null) return;
    update((current) => ({ ...current, values }));
    void state
      .handleRequest({
        id: crypto.randomUUID(),
        operation: "set",
        revision: saved.revision,
        data: savedEnvelope(saved, values),
      })
      .then((answer) => {
        if (answer.ok) update((current) => ({ ...current, revision: answer.result.revision }));
      });
  };
  const locked =
    app.current_attachment_id !== fileId ||
    state.status === "conflict" ||
    state.status === "source-conflict" ||
    state.status === "error";
  const statusLine = invalid
    ? t("viewer.interactive.checkInputs")
    : loadError !== null
      ? t("viewer.interactive.dataUnavailable")
      : undefined;
  return (
    <div className="flex h-full min-h-0 flex-col gap-3">
      <InteractiveHeader spec={spec} />
      <ToolFrame
        fileId={fileId}
        app={app}
        state={state}
        texts={ANSWER_TEXTS}
        statusLine={statusLine}
        onRestart={reload}
      >
        {loadError !== null ? (
          <div className="flex flex-col items-start gap-2 text-[13px]" role="alert">
            <p className="m-0">{t("viewer.interactive.loadErrorUnchanged", { error: loadError })}</p>
            <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={reload}>
              {t("common.tryAgain")}
            </button>
          </div>
        ) : saved === null ? (
          <div className="h-40 animate-pulse rounded-lg bg-muted" aria-busy="true" />
        ) : (
          <InteractiveContent
            key={generation}
            spec={spec}
            values={saved.values}
            onChange={change}
            disabled={locked}
            onValidityChange={onValidity}
          />
        )}
      </ToolFrame>
    </div>
  );
}
