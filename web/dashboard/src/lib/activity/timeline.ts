/** A run's step log: retried attempts folded into their last one, each with its phase and result. */
import type { ActivityRun, ActivityStep } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { capitalFirst } from "../chat/label-subjects";
import { problemsOf, stepResult, type Problem } from "../chat/step-results";
import { foldAttempts } from "../chat/steps";
import { toolFamily, toolLabel } from "../chat/tool-labels";

export type TimelinePhase = "running" | "done" | "failed" | "stopped";

export interface TimelineStep {
  readonly id: string;
  readonly text: string;
  readonly phase: TimelinePhase;
  readonly result: string | undefined;
  readonly note: string | undefined;
  readonly problems: readonly Problem[];
}

function phaseOf(step: ActivityStep, status: ActivityRun["status"]): TimelinePhase {
  if (step.is_error === null) return status === "running" ? "running" : "stopped";
  if (step.is_error) return status === "stopped" ? "stopped" : "failed";
  return "done";
}

function textOf(step: ActivityStep, phase: TimelinePhase): string {
  const label = toolLabel(step.name, step.arguments);
  if (phase === "done") return label.done;
  if (phase === "running") return label.title;
  return label.intent !== undefined ? capitalFirst(label.intent) : label.title;
}

export function timelineSteps(run: Pick<ActivityRun, "status">, steps: readonly ActivityStep[]): TimelineStep[] {
  return foldAttempts(
    steps,
    (step) => toolFamily(step.name),
    (step) => step.is_error === true,
  ).map(({ last, earlier }) => {
    const phase = phaseOf(last, run.status);
    const tries = earlier.length + 1;
    return {
      id: last.tool_call_id,
      text: textOf(last, phase),
      phase,
      result: phase === "failed" ? (last.preview ?? undefined) : stepResult(last.name, last.preview),
      note:
        tries < 2 ? undefined : t(last.is_error ? "web.chat.step.tries" : "web.chat.step.tookTries", { count: tries }),
      problems: problemsOf(earlier.map((step) => step.preview)),
    };
  });
}

/** "Searching the web…": the step still open in a running run. */
export function currentStep(steps: readonly ActivityStep[]): string | null {
  const open = steps.findLast((step) => step.is_error === null);
  return open === undefined
    ? null
    : t("web.chat.helper.activity", { activity: toolLabel(open.name, open.arguments).title });
}
