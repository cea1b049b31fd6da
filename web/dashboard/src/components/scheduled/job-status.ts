import type { Job } from "@lumaro/client";
import { t } from "@lumaro/localization";

/** The status a reminder's row adds to its schedule, if any. */
export function reminderStatus(job: Job): string | null {
  if (job.last_status === "cancelled") return t("scheduled.status.deleted");
  const recurring = job.schedule !== "";
  if (!job.enabled && (recurring || job.next_run_at !== null)) return t("scheduled.status.off");
  if (job.next_run_at === null) return job.last_status === "completed" ? t("run.finished") : t("scheduled.status.due");
  return null;
}

/** Whether a reminder's row offers its switch. */
export function reminderHasSwitch(job: Job): boolean {
  return job.next_run_at !== null || (job.schedule !== "" && job.last_status !== "cancelled");
}
