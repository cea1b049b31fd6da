/** How a run ended, as the activity list words it. */
import type { ActivityRun } from "@lumaro/client";
import { t } from "@lumaro/localization";

export type OutcomeTone = "running" | "done" | "stopped" | "failed";

export interface RunOutcome {
  readonly label: string;
  readonly tone: OutcomeTone;
}

/** A failure the user caused by stopping the run reads as stopped, not failed. */
export function runOutcome(run: Pick<ActivityRun, "status" | "error">): RunOutcome {
  switch (run.status) {
    case "running":
      return { label: t("activity.outcome.running"), tone: "running" };
    case "done":
      return { label: t("activity.outcome.done"), tone: "done" };
    case "stopped":
      return { label: t("activity.outcome.stopped"), tone: "stopped" };
    case "failed":
      return run.error === "interrupted"
        ? { label: t("activity.outcome.stopped"), tone: "stopped" }
        : { label: t("activity.outcome.failed"), tone: "failed" };
  }
}

/** "42s", "3m", "2h", "1h 5m"; nothing while the run has not ended. */
export function runDuration(run: Pick<ActivityRun, "started_at" | "ended_at" | "status">): string | null {
  if (run.status === "running" || run.ended_at === null) return null;
  const elapsed = new Date(run.ended_at).getTime() - new Date(run.started_at).getTime();
  if (Number.isNaN(elapsed)) return null;
  const seconds = Math.max(0, Math.round(elapsed / 1000));
  if (seconds < 60) return t("activity.duration.seconds", { seconds });
  const minutes = Math.round(seconds / 60);
  if (minutes < 60) return t("activity.duration.minutes", { minutes });
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  return rest === 0
    ? t("activity.duration.hours", { hours })
    : t("activity.duration.hoursMinutes", { hours, minutes: rest });
}
