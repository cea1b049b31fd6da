/** Test support: activity records with plain defaults. */
import type { ActivityRun, ActivityStep } from "@lumaro/client";

export function run(fields: Partial<ActivityRun> = {}): ActivityRun {
  return {
    run_id: "run-1",
    chat_id: "home-1",
    source: "chat",
    label: null,
    status: "done",
    error: null,
    started_at: "2026-03-02T10:00:00.000Z",
    ended_at: "2026-03-02T10:00:30.000Z",
    step_count: 0,
    response_entry_ids: null,
    ...fields,
  };
}

let next = 0;
export function step(name: string, is_error: boolean | null, fields: Partial<ActivityStep> = {}): ActivityStep {
  next += 1;
  return {
    tool_call_id: `call-${next}`,
    name,
    arguments: {},
    is_error,
    preview: null,
    started_at: "2026-03-02T10:00:01.000Z",
    ended_at: is_error === null ? null : "2026-03-02T10:00:02.000Z",
    ...fields,
  };
}
