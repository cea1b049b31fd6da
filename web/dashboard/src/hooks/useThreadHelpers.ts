/** The helpers of a conversation and the stored results they stand for, as the thread places them. */
import { useQuery } from "@tanstack/react-query";
import { useEffect, useMemo } from "react";
import { useApplicationApi, type ActivityRun } from "@lumaro/client";
import { useChatStream } from "../components/chat/ChatStreamProvider";
import type { ThreadHelper } from "../lib/chat/helper-placement";
import { resolveHelperResults, type HelperResults } from "../lib/chat/helper-results";
import type { LiveRun } from "../lib/chat/live-runs";
import type { ConversationMessage } from "../lib/chat/messages";
import type { RunLog } from "../lib/chat/run-logs";
import { useLiveRuns, useRunLogs } from "./useHubState";

/** Finished runs read for matching helpers' stored results. */
const FINISHED_RUNS = 100;
const IN_PROGRESS_RUNS = 20;
const MAIN_SOURCES: ReadonlySet<string> = new Set(["chat", "task", "trigger"]);

export function useActivityRuns() {
  const api = useApplicationApi();
  const inProgress = useQuery({
    queryKey: ["activity", "in_progress", IN_PROGRESS_RUNS],
    queryFn: ({ signal }) => api.listActivity("in_progress", IN_PROGRESS_RUNS, 0, { signal }),
  });
  const done = useQuery({
    queryKey: ["activity", "done", FINISHED_RUNS],
    queryFn: ({ signal }) => api.listActivity("done", FINISHED_RUNS, 0, { signal }),
  });
  return { inProgress: inProgress.data?.items ?? NONE, done: done.data?.items ?? NONE };
}

const NONE: readonly ActivityRun[] = [];

interface HelperSources {
  readonly chatId: string;
  readonly messages: readonly ConversationMessage[];
  readonly records: readonly ActivityRun[];
  readonly live: readonly LiveRun[];
  readonly logs: readonly RunLog[];
}

const iso = (ms: number) => new Date(ms).toISOString();

/** The helper runs of the chat: recorded, live, logged, and those of live result placeholders. */
export function threadHelpers({ chatId, messages, records, live, logs }: HelperSources): ThreadHelper[] {
  const recordOf = new Map(records.filter((run) => run.chat_id === chatId).map((run) => [run.run_id, run]));
  const liveOf = new Map(live.filter((run) => run.chatId === chatId).map((run) => [run.runId, run]));
  const logOf = new Map(logs.filter((log) => log.chatId === chatId).map((log) => [log.runId, log]));
  const ids = new Set<string>();
  for (const run of recordOf.values()) if (run.source === "job") ids.add(run.run_id);
  for (const run of liveOf.values()) if (run.source === "job") ids.add(run.runId);
  for (const log of logOf.values()) if (log.source === "job") ids.add(log.runId);
  for (const message of messages) {
    const metadata = message.metadata;
    if (metadata?.kind === "job-result" && metadata.helperRunId !== undefined) ids.add(metadata.helperRunId);
  }
  const mainStarts = [
    ...[...recordOf.values()].filter((run) => MAIN_SOURCES.has(run.source)).map((run) => [run.run_id, run.started_at]),
    ...[...liveOf.values()]
      .filter((run) => run.source === null || MAIN_SOURCES.has(run.source))
      .map((run) => [run.runId, iso(run.startedAt)]),
  ] as [string, string][];
  return [...ids].map((runId) => {
    const record = recordOf.get(runId);
    const log = logOf.get(runId);
    const liveRun = liveOf.get(runId);
    const startedAt =
      record?.started_at ??
      (log?.steps[0] ? iso(log.steps[0].startedAt) : liveRun ? iso(liveRun.startedAt) : iso(Date.now()));
    const handoff = mainStarts
      .filter(([, at]) => Date.parse(at) <= Date.parse(startedAt))
      .sort((a, b) => Date.parse(a[1]) - Date.parse(b[1]))
      .at(-1);
    return {
      runId,
      helperId: record?.helper_id ?? log?.helperId ?? null,
      startedAt,
      running: !log?.ended && (record === undefined || record.status === "running"),
      handoffRunId: handoff?.[0] ?? null,
    };
  });
}

export interface ThreadHelperState {
  readonly helpers: readonly ThreadHelper[];
  readonly results: HelperResults;
  /** Helpers of the chat that still work. */
  readonly working: number;
}

export function useThreadHelpers(chatId: string, messages: readonly ConversationMessage[]): ThreadHelperState {
  const { hub } = useChatStream();
  const { inProgress, done } = useActivityRuns();
  const live = useLiveRuns();
  const logs = useRunLogs();
  const helpers = useMemo(
    () => threadHelpers({ chatId, messages, records: [...done, ...inProgress], live, logs }),
    [chatId, messages, done, inProgress, live, logs],
  );
  useEffect(() => {
    for (const run of [...inProgress, ...done]) if (run.source === "job") hub.learnSource(run.run_id, "job");
  }, [hub, inProgress, done]);
  const results = useMemo(() => resolveHelperResults(messages, done), [messages, done]);
  return { helpers, results, working: helpers.filter((helper) => helper.running).length };
}
