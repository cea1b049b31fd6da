/** Where a goal stands: its progress, what is next, when the agent works on it next, and its chip. */
import type { Approval, Goal, Job } from "@lumaro/client";
import { localization, t } from "@lumaro/localization";
import { formatRelativeTime } from "../chat/time-texts";
import { planProgress, planSteps, type PlanStep } from "./plan";

export type GoalChip = "on_track" | "needs_you" | "paused";

export interface GoalStanding {
  readonly progress: { readonly done: number; readonly total: number };
  readonly next: PlanStep | null;
  readonly nextAt: string | null;
  readonly chip: GoalChip | null;
}

export function goalStanding(
  goal: Goal,
  approvals: readonly Pick<Approval, "status" | "chat_id">[],
  jobs: readonly Pick<Job, "enabled" | "chat_id" | "next_run_at">[],
  paused: boolean,
): GoalStanding {
  const { done, total, next } = planProgress(planSteps(goal.plan));
  const chat = goal.chat_id;
  const waiting =
    chat !== null && approvals.some((approval) => approval.status === "pending" && approval.chat_id === chat);
  const times = jobs
    .filter((job) => job.enabled && chat !== null && job.chat_id === chat && job.next_run_at !== null)
    .map((job) => job.next_run_at!)
    .sort();
  const chip: GoalChip | null = goal.status === "done" ? null : paused ? "paused" : waiting ? "needs_you" : "on_track";
  return { progress: { done, total }, next, nextAt: times[0] ?? null, chip };
}

const CHIP_KEYS = {
  on_track: "goals.chip.onTrack",
  needs_you: "goals.chip.needsYou",
  paused: "goals.chip.paused",
} as const;

export function chipText(chip: GoalChip): string {
  return t(CHIP_KEYS[chip]);
}

/** The line under a goal's title in the list. */
export function goalDetailLine(goal: Goal, standing: GoalStanding, now?: number): string {
  if (goal.status === "done") {
    return goal.completed_at === null
      ? t("goals.row.done")
      : t("goals.row.doneWhen", { when: formatRelativeTime(goal.completed_at, now) });
  }
  if (standing.next === null) {
    return goal.detail ?? t("goals.row.updated", { when: formatRelativeTime(goal.updated_at, now) });
  }
  if (standing.nextAt === null) return t("goals.row.upNext", { step: standing.next.text });
  const day = localization.formatDate(new Date(standing.nextAt), { weekday: "long" });
  return t("goals.row.upNextOn", { day, step: standing.next.text });
}

/** Formatted text with every tilde shown as written rather than as strike-through. */
export function escapeTildes(text: string): string {
  return text.replaceAll("~", "\\~");
}
