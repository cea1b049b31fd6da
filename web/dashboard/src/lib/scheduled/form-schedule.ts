import type { Job } from "@lumaro/client";
import { choiceOf, parseCron, type RepeatChoice } from "./cron";
import { localFields } from "./local-fields";

/**
 * The form's choice for a stored schedule, as its row reads it: a schedule kept
 * in "UTC" is moved to the device's clock at its next run (or now). Null when
 * the form cannot show it, which leaves the schedule as it is.
 */
export function formRepeat(job: Pick<Job, "schedule" | "timezone" | "next_run_at">, now: number, zone: string) {
  const fields = parseCron(job.schedule);
  if (fields === null) return null;
  if (job.timezone !== "UTC") return choiceOf(fields);
  const reference = job.next_run_at === null ? now : Date.parse(job.next_run_at);
  const local = localFields(fields, reference, zone);
  return local === null ? null : choiceOf(local);
}

export type { RepeatChoice };
