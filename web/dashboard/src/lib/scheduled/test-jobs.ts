/** Test support: a stored job, changed as a test needs. */
import type { Job } from "@lumaro/client";

export const aJob = (change: Partial<Job> = {}): Job => ({
  kind: "task",
  chat_id: null,
  id: "job-1",
  name: "Brief",
  schedule: "0 13 * * *",
  timezone: "UTC",
  prompt: "Summarise the news",
  enabled: true,
  next_run_at: "2030-07-10T13:00:00.000Z",
  last_run_at: null,
  last_status: "",
  created_at: "2025-07-01T00:00:00.000Z",
  updated_at: "2025-07-01T00:00:00.000Z",
  last_run: null,
  ...change,
});
