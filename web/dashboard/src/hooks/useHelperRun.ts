import { useEffect, useSyncExternalStore } from "react";
import { useQuery } from "@tanstack/react-query";
import { useApplicationApi } from "@lumaro/client";
import { useChatStream } from "../components/chat/ChatStreamProvider";
import { helperRun, type HelperRun } from "../lib/chat/helper-runs";

/** How often a helper's stored record is read again while it may still run. */
export const HELPER_POLL_MS = 15_000;

export interface HelperRunState {
  readonly run: HelperRun | null;
  /** Neither the live log nor the stored record is known yet, and the record is still being read. */
  readonly loading: boolean;
}

/** A helper run: the hub's live log merged with its stored record, read until the run has ended. */
export function useHelperRun(runId: string): HelperRunState {
  const api = useApplicationApi();
  const { hub } = useChatStream();
  const log = useSyncExternalStore(hub.subscribeRunLogs, () => hub.runLog(runId));
  const logEnded = log?.ended === true;
  const detail = useQuery({
    queryKey: ["activity", "run", runId],
    queryFn: ({ signal }) => api.getActivityRun(runId, { signal }),
    staleTime: (query) => (logEnded || (query.state.data && query.state.data.status !== "running") ? Infinity : 0),
    gcTime: Infinity,
    refetchInterval: (query) =>
      logEnded || (query.state.data && query.state.data.status !== "running") ? false : HELPER_POLL_MS,
  });
  const source = detail.data?.source;
  useEffect(() => {
    if (source === "job") hub.learnSource(runId, source);
  }, [hub, runId, source]);
  const run = helperRun(runId, log ?? undefined, detail.data);
  return { run, loading: run === null && detail.isPending };
}
