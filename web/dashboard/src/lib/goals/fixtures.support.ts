/** Test support: a goal with plain defaults. */
import type { Goal } from "@lumaro/client";

export function goal(id: string, fields: Partial<Goal> = {}): Goal {
  return {
    id,
    chat_id: null,
    title: `Goal ${id}`,
    detail: null,
    plan: null,
    category: "health",
    status: "active",
    created_at: "2026-03-01T10:00:00Z",
    updated_at: "2026-03-01T10:00:00Z",
    completed_at: null,
    ...fields,
  };
}
