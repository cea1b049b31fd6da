/** The agent's plan, from the input of its latest "update_plan" call. */
import { t } from "@lumaro/localization";
import { inputValue } from "./label-subjects";

export type PlanStatus = "pending" | "in_progress" | "done";

export interface PlanStep {
  readonly title: string;
  readonly status: PlanStatus;
}

const STATUSES: readonly string[] = ["pending", "in_progress", "done"];

function planStep(item: unknown): PlanStep | null {
  const title = inputValue(item, "title");
  const status = inputValue(item, "status");
  if (typeof title !== "string" || typeof status !== "string" || !STATUSES.includes(status)) return null;
  return { title, status: status as PlanStatus };
}

/** The plan's steps; items lacking a title or a status are dropped, and no steps is no plan. */
export function planSteps(input: unknown): PlanStep[] | null {
  const steps = inputValue(input, "steps");
  if (!Array.isArray(steps)) return null;
  const plan = steps.map(planStep).filter((step): step is PlanStep => step !== null);
  return plan.length === 0 ? null : plan;
}

export function planProgress(steps: readonly PlanStep[]): {
  readonly done: number;
  readonly total: number;
  readonly text: string;
} {
  const done = steps.filter((step) => step.status === "done").length;
  return { done, total: steps.length, text: t("tool.plan.progress", { done, total: steps.length }) };
}

/** What a screen reader announces before a step's title. */
export function planStepStatus(status: PlanStatus): string {
  const word =
    status === "done" ? t("run.finished") : status === "in_progress" ? t("run.inProgress") : t("tool.plan.notStarted");
  return t("tool.plan.stepStatus", { status: word });
}

/** The collapsed line of a settled reply's plan. */
export function planSummary(steps: readonly PlanStep[]): string {
  return t("tool.plan.summary", { progress: planProgress(steps).text });
}
