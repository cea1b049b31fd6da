/** A run followed on the stream, in the form of a run record, so its step log reads like the recorded one. */
import type { ActivityDetail, ActivityStep } from "@lumaro/client";
import { runLogStatus, type RunLog, type RunLogStep } from "../chat/run-logs";

export type StepLogRun = Pick<ActivityDetail, "status" | "steps">;

const isoTime = (ms: number): string => new Date(ms).toISOString();

function recordStep(step: RunLogStep): ActivityStep {
  return {
    tool_call_id: step.id,
    name: step.name,
    arguments: step.input,
    is_error: step.isError,
    preview: step.preview,
    started_at: isoTime(step.startedAt),
    ended_at: step.endedAt === null ? null : isoTime(step.endedAt),
  };
}

export function liveRunDetail(log: RunLog): StepLogRun {
  return { status: runLogStatus(log), steps: log.steps.map(recordStep) };
}
