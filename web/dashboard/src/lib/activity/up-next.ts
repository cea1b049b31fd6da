/** The scheduled jobs that run next. */
import type { Job } from "@lumaro/client";

const SHOWN = 3;

export function upNext(jobs: readonly Job[]): Job[] {
  return jobs
    .filter((job) => job.enabled && job.next_run_at !== null)
    .sort((a, b) => (a.next_run_at! < b.next_run_at! ? -1 : a.next_run_at! > b.next_run_at! ? 1 : 0))
    .slice(0, SHOWN);
}
