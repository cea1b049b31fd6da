/** The activity lists and a run's detail, as cached queries. */
import { skipToken, useInfiniteQuery, useQuery } from "@tanstack/react-query";
import { useApplicationApi, type ActivityState } from "@lumaro/client";

interface Page {
  readonly offset: number;
  readonly items: readonly unknown[];
  readonly total: number;
}

export const ACTIVITY_PAGE = 20;
export const ACTIVITY_POLL_MS = 15_000;

export const activityKeys = {
  all: ["activity"] as const,
  runs: (state: ActivityState) => ["activity", "runs", state] as const,
  run: (runId: string) => ["activity", "run", runId] as const,
};

/** The offset of the next page, while the platform has more. */
export function nextOffset(page: Page): number | undefined {
  const next = page.offset + page.items.length;
  return page.items.length > 0 && next < page.total ? next : undefined;
}

export function useActivityRuns(state: ActivityState) {
  const api = useApplicationApi();
  return useInfiniteQuery({
    queryKey: activityKeys.runs(state),
    queryFn: ({ pageParam, signal }) => api.listActivity(state, ACTIVITY_PAGE, pageParam, { signal }),
    initialPageParam: 0,
    getNextPageParam: nextOffset,
    retry: false,
    refetchInterval: state === "in_progress" ? ACTIVITY_POLL_MS : false,
  });
}

/** A run's detail: read again while the run runs, kept for ever once it has ended. */
export function useActivityRun(runId: string | null, enabled: boolean) {
  const api = useApplicationApi();
  return useQuery({
    queryKey: activityKeys.run(runId ?? ""),
    queryFn: runId !== null && enabled ? ({ signal }) => api.getActivityRun(runId, { signal }) : skipToken,
    staleTime: (query) => (query.state.data !== undefined && query.state.data.status !== "running" ? Infinity : 0),
    refetchInterval: (query) => (query.state.data?.status === "running" ? ACTIVITY_POLL_MS : false),
  });
}
