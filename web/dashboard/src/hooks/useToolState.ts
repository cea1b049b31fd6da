import { useApplicationApi, type AppValue } from "@lumaro/client";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useState, useSyncExternalStore } from "react";
import { queryKeys } from "../lib/query-keys";
import { ToolStateSession, type GeneratedApp } from "../lib/tools/tool-state";

export const APP_POLL_MS = 5000;

export type FileSaveStatus = "saving" | "unsaved" | "saved";

/** Asks the window to confirm before it goes while `active`. */
function useLeaveConfirmation(active: boolean) {
  useEffect(() => {
    if (!active) return;
    const confirm = (event: BeforeUnloadEvent) => event.preventDefault();
    window.addEventListener("beforeunload", confirm);
    return () => window.removeEventListener("beforeunload", confirm);
  }, [active]);
}

/**
 * The app data of a tool file: its generated app (polled, so a change made
 * elsewhere shows), the requests of the tool answered in order, and whether
 * anything is not saved yet.
 */
export function useToolState(
  attachmentId: string,
  hasInputDraft: boolean,
  onSaveStatus?: (status: FileSaveStatus) => void,
) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const app = useQuery({
    queryKey: queryKeys.generatedApp(attachmentId),
    queryFn: ({ signal }) => api.resolveApp(attachmentId, { signal }),
    staleTime: 0,
    refetchInterval: APP_POLL_MS,
    retry: false,
  });
  const [session] = useState(
    () =>
      new ToolStateSession({
        attachmentId,
        app: () => queryClient.getQueryData<GeneratedApp>(queryKeys.generatedApp(attachmentId)),
        refetchApp: () => void queryClient.invalidateQueries({ queryKey: queryKeys.generatedApp(attachmentId) }),
        getAppState: (appId) =>
          queryClient.fetchQuery({
            queryKey: queryKeys.appState(appId),
            queryFn: ({ signal }) => api.getAppState(appId, { signal }),
            staleTime: 0,
          }),
        saveAppState: (appId, fileId, data: AppValue, revision) => api.saveAppState(appId, fileId, data, revision),
        storeAppState: (state) => queryClient.setQueryData(queryKeys.appState(state.app_id), state),
      }),
  );
  const snapshot = useSyncExternalStore(session.subscribe, session.getSnapshot);
  const hasUnsavedChanges = snapshot.status === "saving" || snapshot.hasPending || hasInputDraft;
  useLeaveConfirmation(hasUnsavedChanges);

  const saveStatus: FileSaveStatus = snapshot.status === "saving" ? "saving" : hasUnsavedChanges ? "unsaved" : "saved";
  useEffect(() => {
    onSaveStatus?.(saveStatus);
  }, [onSaveStatus, saveStatus]);
  useEffect(() => () => onSaveStatus?.("saved"), [onSaveStatus]);

  return {
    app,
    status: snapshot.status,
    handleRequest: session.handleRequest,
    retry: session.retry,
    hasUnsavedChanges,
  };
}
