/** What the agent is doing on a started idea: the live run's status line and its steps so far. */
import { useMemo } from "react";
import { useLiveRuns } from "../../hooks/useHubState";
import { useLiveRunLog } from "../../hooks/useLiveRunLog";
import { liveRunDetail, type StepLogRun } from "../../lib/activity/live-run-detail";
import { deriveAgentState, statusLine } from "../../lib/chat/agent-state";

export interface IdeaWork {
  /** The status line while a run of the idea's chat is live. */
  readonly step: string | null;
  /** The steps of the chat's newest run, once it has any. */
  readonly steps: StepLogRun | null;
}

export function useIdeaWork(chatId: string | null): IdeaWork {
  const runs = useLiveRuns();
  const log = useLiveRunLog(chatId);
  const run = chatId === null ? undefined : runs.findLast((candidate) => candidate.chatId === chatId);
  return useMemo(() => {
    const steps = log !== null && log.steps.length > 0 ? liveRunDetail(log) : null;
    if (run === undefined) return { step: null, steps };
    const state = deriveAgentState({ local: "idle", phases: [run.phase], approvalPending: false, paused: false });
    const input = log?.steps.findLast((entry) => entry.name === run.tool && entry.isError === null)?.input;
    const tool = run.tool === null ? null : { name: run.tool, input };
    return { step: statusLine(state, tool, run.waitingFor, 0).text, steps };
  }, [log, run]);
}
