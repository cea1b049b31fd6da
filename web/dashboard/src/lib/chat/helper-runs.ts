/** Helper runs: the hub's live log of a helper merged with its stored activity record. */
import type { ActivityDetail, ActivityStep } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { capitalFirst } from "./label-subjects";
import { isBlank } from "./messages";
import { runLogStatus, type RunLog, type RunLogStep } from "./run-logs";
import { toolLabel } from "./tool-labels";

/** A helper's step with its times as ISO strings, from the live log or the stored record. */
interface HelperLogStep {
  readonly id: string;
  readonly name: string;
  readonly input: unknown;
  readonly isError: boolean | null;
  readonly preview: string | null;
  readonly startedAt: string;
  readonly endedAt: string | null;
}

export type HelperStatus = "running" | "done" | "failed" | "stopped";
export type HelperStepPhase = "running" | "done" | "failed" | "stopped";

export interface HelperStep {
  readonly id: string;
  readonly name: string;
  readonly input: unknown;
  readonly phase: HelperStepPhase;
  /** What the step does, in the tool's own wording. */
  readonly activity: string;
  readonly preview: string | null;
  readonly startedAt: string;
  readonly endedAt: string | null;
}

export interface HelperRun {
  readonly runId: string;
  readonly name: string;
  readonly task: string | null;
  readonly helperId: string | null;
  readonly status: HelperStatus;
  readonly error?: string;
  readonly steps: readonly HelperStep[];
  readonly output: string | null;
  readonly startedAt: string | null;
  readonly endedAt: string | null;
}

function statusOf(log: RunLog | undefined, detail: ActivityDetail | undefined): HelperStatus {
  if (log?.ended) return runLogStatus(log);
  if (detail && detail.status !== "running") return detail.status;
  return "running";
}

const isoTime = (ms: number): string => new Date(ms).toISOString();

function fromLog(step: RunLogStep): HelperLogStep {
  return { ...step, startedAt: isoTime(step.startedAt), endedAt: step.endedAt === null ? null : isoTime(step.endedAt) };
}

function fromRecord(step: ActivityStep): HelperLogStep {
  return {
    id: step.tool_call_id,
    name: step.name,
    input: step.arguments,
    isError: step.is_error,
    preview: step.preview ?? null,
    startedAt: step.started_at,
    endedAt: step.ended_at,
  };
}

/** The recorded steps, each replaced by its live form while the record has no outcome yet, then the logged ones the record lacks. */
function mergedSteps(log: RunLog | undefined, detail: ActivityDetail | undefined): HelperLogStep[] {
  const logged = new Map((log?.steps ?? []).map((step) => [step.id, fromLog(step)]));
  const recorded = (detail?.steps ?? []).map((step) => {
    const live = logged.get(step.tool_call_id);
    return live && step.is_error === null ? live : fromRecord(step);
  });
  const known = new Set(recorded.map((step) => step.id));
  return [...recorded, ...[...logged.values()].filter((step) => !known.has(step.id))];
}

function stepPhase(step: HelperLogStep, status: HelperStatus): HelperStepPhase {
  if (step.isError === null) return status === "running" ? "running" : "stopped";
  if (step.isError) return status === "stopped" ? "stopped" : "failed";
  return "done";
}

function nonBlank(...values: (string | null | undefined)[]): string | null {
  return values.find((value) => !isBlank(value)) ?? null;
}

export function helperRun(
  runId: string,
  log: RunLog | undefined,
  detail: ActivityDetail | undefined,
): HelperRun | null {
  if (!log && !detail) return null;
  const status = statusOf(log, detail);
  const task = nonBlank(log?.task, detail?.task);
  const error = status === "failed" ? nonBlank(log?.ended ? log.error : null, detail?.error) : null;
  const steps = mergedSteps(log, detail).map((step) => ({
    ...step,
    phase: stepPhase(step, status),
    activity: toolLabel(step.name, step.input).title,
  }));
  return {
    runId,
    name: helperTitle(nonBlank(log?.label, detail?.label), task),
    task,
    helperId: nonBlank(log?.helperId, detail?.helper_id),
    status,
    ...(error === null ? {} : { error }),
    steps,
    output: nonBlank(log?.output, detail?.output),
    startedAt: detail?.started_at ?? steps[0]?.startedAt ?? null,
    endedAt: detail?.ended_at ?? null,
  };
}

/** The helper's name: its label, else the first words of its task's first sentence. */
export function helperTitle(label: string | null | undefined, task: string | null | undefined): string {
  if (!isBlank(label) && label!.trim() !== "Helper") return label!.trim();
  const sentence = (task ?? "").trim().split(/(?<=[.!?])\s|\n/)[0] ?? "";
  const plain = sentence.replace(/[*_`#>]/g, "").replace(/[.!?:;,\s]+$/, "");
  const words = plain.split(/\s+/).filter((word) => word !== "");
  if (words.length === 0) return t("core.helper.untitled");
  const title = capitalFirst(words.slice(0, 6).join(" "));
  return words.length > 6 ? `${title}…` : title;
}

export function helperStatusLine(run: HelperRun, waiting: (stepId: string) => boolean = () => false): string {
  switch (run.status) {
    case "running": {
      const active = run.steps.findLast((step) => step.phase === "running");
      if (!active) return t("web.chat.helper.working");
      if (waiting(active.id)) return t("web.chat.helper.needsYou");
      return t("web.chat.helper.activity", { activity: active.activity });
    }
    case "done":
      return run.steps.length === 0 ? t("run.finished") : t("web.chat.helper.doneSteps", { count: run.steps.length });
    case "stopped":
      return t("run.stopped");
    case "failed":
      return t("web.chat.helper.didntFinish");
  }
}

/** Markdown reduced to its words: no code blocks, rules, link targets, headings, quotes, list markers or emphasis. */
function plainLines(markdown: string): string[] {
  return markdown
    .replace(/```[\s\S]*?(```|$)/g, "")
    .split(/\r?\n/)
    .filter((line) => !/^\s*([-*_])(\s*\1){2,}\s*$/.test(line))
    .map((line) =>
      line
        .replace(/!?\[([^\]]*)\]\([^)]*\)/g, "$1")
        .replace(/^\s*(#{1,6}\s+|>\s*)+/, "")
        .replace(/^\s*([-*+]|\d+[.)])\s+/, "")
        .replace(/[*_~`]/g, "")
        .trim(),
    );
}

/** The one line a finished helper's card shows; nothing while it runs or once stopped. */
export function helperOutcome(run: HelperRun): string | null {
  if (run.status === "done") {
    const line = plainLines(run.output ?? "").find((candidate) => candidate !== "");
    return line ?? nonBlank(run.task) ?? t("run.finished");
  }
  if (run.status === "failed") return run.error ?? t("web.chat.helper.didntFinish");
  return null;
}

/** How long a step took, in whole seconds; nothing under a second or while it runs. */
export function stepDuration(step: Pick<HelperStep, "startedAt" | "endedAt">): string | null {
  if (step.endedAt === null) return null;
  const seconds = Math.round((Date.parse(step.endedAt) - Date.parse(step.startedAt)) / 1000);
  if (!Number.isFinite(seconds) || seconds < 1) return null;
  if (seconds < 60) return t("web.chat.duration.seconds", { seconds });
  const minutes = Math.floor(seconds / 60);
  const rest = seconds % 60;
  return rest === 0
    ? t("web.chat.duration.minutes", { minutes })
    : t("web.chat.duration.minutesSeconds", { minutes, seconds: rest });
}
