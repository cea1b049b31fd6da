/** Steps: the tool calls of a reply as the user sees them. */
import { t } from "@lumaro/localization";
import { capitalFirst } from "./label-subjects";
import { isBlank, isToolPart, type ConversationMessage, type ToolPart } from "./messages";
import { problemsOf, stepResult, type Problem } from "./step-results";
import { toolFamily, toolLabel, type ToolLabel } from "./tool-labels";

export type StepPhase = "running" | "waiting" | "done" | "failed" | "stopped" | "skipped" | "unknown";

export interface Step {
  readonly id: string;
  readonly tool: string;
  readonly label: ToolLabel;
  readonly phase: StepPhase;
  readonly result?: string;
  readonly note?: string;
  readonly approvalId?: string;
  readonly problems?: readonly Problem[];
}

export function isActive(step: Pick<Step, "phase">): boolean {
  return step.phase === "running" || step.phase === "waiting";
}

/** What the conversation knows about a reply's run beyond its parts. */
export interface StepContext {
  /** The approval id that the conversation's pending approvals hold for a tool call. */
  readonly pendingApproval?: (toolCallId: string) => string | undefined;
  /** The activity list reports the run as stopped. */
  readonly runStopped?: boolean;
  /** The run's receipt has arrived: nothing of it is still running. */
  readonly runSettled?: boolean;
}

function pendingApprovalOf(part: ToolPart, context: StepContext): string | undefined {
  if (part.state === "approval-requested") return part.approval.id;
  return context.pendingApproval?.(part.toolCallId);
}

function phaseOf(part: ToolPart, outcome: boolean | null | undefined, approvalId: string | undefined): StepPhase {
  if (outcome === null) return "unknown";
  switch (part.state) {
    case "input-streaming":
    case "approval-responded":
      return "running";
    case "input-available":
      return approvalId === undefined ? "running" : "waiting";
    case "approval-requested":
      return "waiting";
    case "output-available":
      return "done";
    case "output-error":
      return "failed";
    case "output-denied":
      return "skipped";
  }
}

function settledPhase(phase: StepPhase, context: StepContext): StepPhase {
  if (phase !== "running" && phase !== "waiting") return phase;
  if (context.runStopped) return "stopped";
  return context.runSettled ? "unknown" : phase;
}

function approvalNote(part: ToolPart): string | undefined {
  const approval = part.approval;
  if (!approval || approval.approved === undefined) return undefined;
  if (approval.approved) return t("tool.group.youApproved");
  return approval.reason === "expired" ? t("tool.group.timedOut") : t("tool.group.youDenied");
}

function resultOf(part: ToolPart, phase: StepPhase): string | undefined {
  if (phase === "failed") return isBlank(part.errorText) ? undefined : part.errorText;
  return typeof part.output === "string" ? stepResult(part.toolName, part.output) : undefined;
}

export function stepOf(
  part: ToolPart,
  outcomes: Readonly<Record<string, boolean | null>> | undefined,
  context: StepContext,
): Step {
  const approvalId = pendingApprovalOf(part, context);
  const outcome = outcomes && Object.hasOwn(outcomes, part.toolCallId) ? outcomes[part.toolCallId] : undefined;
  const phase = settledPhase(phaseOf(part, outcome, approvalId), context);
  const note = approvalNote(part);
  return {
    id: part.toolCallId,
    tool: part.toolName,
    label: toolLabel(part.toolName, part.input),
    phase,
    ...(phase === "waiting" && approvalId !== undefined ? { approvalId } : {}),
    ...(note === undefined ? {} : { note }),
    ...optionalResult(resultOf(part, phase)),
  };
}

function optionalResult(result: string | undefined): { result?: string } {
  return result === undefined ? {} : { result };
}

/** One step per tool part of a reply, in part order. */
export function stepsOf(message: ConversationMessage, context: StepContext = {}): Step[] {
  const outcomes = message.metadata?.kind === "reply" ? message.metadata.toolOutcomes : undefined;
  return message.parts.filter(isToolPart).map((part) => stepOf(part, outcomes, context));
}

export interface Folded<T> {
  readonly last: T;
  /** The failed attempts before the last one. */
  readonly earlier: readonly T[];
}

/** Runs of retries folded together: an attempt that failed and the next one of the same family. */
export function foldAttempts<T>(
  items: readonly T[],
  family: (item: T) => string,
  failed: (item: T) => boolean,
): Folded<T>[] {
  const folded: Folded<T>[] = [];
  for (const item of items) {
    const previous = folded.at(-1);
    if (previous && failed(previous.last) && family(previous.last) === family(item)) {
      folded[folded.length - 1] = { last: item, earlier: [...previous.earlier, previous.last] };
    } else {
      folded.push({ last: item, earlier: [] });
    }
  }
  return folded;
}

function triesNote(tries: number, lastFailed: boolean): string | undefined {
  if (tries < 2) return undefined;
  return t(lastFailed ? "web.chat.step.tries" : "web.chat.step.tookTries", { count: tries });
}

/** Steps with repeated failed attempts collapsed into their last attempt. */
export function foldSteps(steps: readonly Step[]): Step[] {
  const failed = (step: Step) => step.phase === "failed";
  return foldAttempts(steps, (step) => toolFamily(step.tool), failed).map(({ last, earlier }) => {
    if (earlier.length === 0) return last;
    const attempts = failed(last) ? [...earlier, last] : earlier;
    const note = [triesNote(earlier.length + 1, failed(last)), last.note]
      .filter((part) => part !== undefined)
      .join(" · ");
    return { ...last, note, problems: problemsOf(attempts.map((attempt) => attempt.result)) };
  });
}

/** "Couldn't read notes.md", or "Ran `ls` didn't work" for wording without an intent. */
export function failedText(label: ToolLabel): string {
  return label.intent !== undefined
    ? t("web.tools.failed", { step: label.intent })
    : t("web.tools.failedDone", { step: label.done });
}

export function stepText(step: Step): string {
  const subject = step.label.intent ?? step.label.title;
  switch (step.phase) {
    case "failed":
      return failedText(step.label);
    case "stopped":
      return t("web.chat.step.stopped", { step: subject });
    case "skipped":
      return t("web.chat.step.skipped", { step: subject });
    case "unknown":
      return t("web.chat.step.unknown", { step: subject });
    case "running":
    case "waiting":
      return step.label.title;
    case "done":
      return step.label.done;
  }
}

/** A step's line in the expanded list. */
export function expandedStepText(step: Step): string {
  if (step.phase === "failed" || step.phase === "stopped" || step.phase === "skipped") {
    return step.label.intent !== undefined ? capitalFirst(step.label.intent) : step.label.title;
  }
  return isActive(step) ? step.label.title : step.label.done;
}

function statusWord(phase: StepPhase): string | undefined {
  switch (phase) {
    case "running":
      return t("tool.step.running");
    case "waiting":
      return t("status.needsYou");
    case "failed":
      return t("tool.step.failed");
    case "stopped":
      return t("run.stopped");
    case "skipped":
      return t("tool.step.skipped");
    case "unknown":
      return t("tool.step.unknown");
    case "done":
      return undefined;
  }
}

/** The status column of a step in the expanded list; a done step shows only its note. */
export function stepStatus(step: Step): string | undefined {
  const status = statusWord(step.phase);
  if (status === undefined) return isBlank(step.note) ? undefined : step.note;
  return isBlank(step.note) ? status : t("tool.step.statusWithNote", { status, note: step.note! });
}

/** Whether a single step has more to show than its line. */
export function hasDetail(step: Step): boolean {
  if (step.problems && step.problems.length > 0) return true;
  if (step.result === undefined) return false;
  return step.phase === "failed" || step.result.includes("\n");
}

export interface StepFailure {
  readonly kind: "app-connection";
  readonly app: string;
}

/** A failure that the conversation can offer to fix: an app whose connection is no longer active. */
export function stepFailure(metadata: unknown): StepFailure | null {
  if (metadata === null || typeof metadata !== "object") return null;
  const { errorCode, app } = metadata as Record<string, unknown>;
  if (errorCode !== "app_connection_inactive" || typeof app !== "string" || app.trim() === "") return null;
  return { kind: "app-connection", app };
}
