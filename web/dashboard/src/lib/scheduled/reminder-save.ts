import type { CreateJobInput, UpdateJobInput } from "@lumaro/client";
import { TITLE_FROM_PROMPT } from "./task-save";

/** When a reminder goes off: once at an instant, or on a repeating schedule. */
export type ReminderTiming = { readonly once: number } | { readonly schedule: string };

export interface ReminderDraft {
  readonly text: string;
  /** The new timing, or null to keep the reminder's as it is. */
  readonly timing: ReminderTiming | null;
  readonly timeZone: string;
}

function timingMembers(timing: ReminderTiming, timeZone: string) {
  return "once" in timing
    ? { run_at: new Date(timing.once).toISOString(), timezone: timeZone }
    : { schedule: timing.schedule, timezone: timeZone };
}

export function reminderCreation(draft: ReminderDraft & { timing: ReminderTiming }): CreateJobInput {
  const text = draft.text.trim();
  const once = "once" in draft.timing;
  return {
    kind: "reminder",
    name: text.slice(0, TITLE_FROM_PROMPT),
    prompt: text,
    enabled: true,
    schedule: once ? "" : (draft.timing as { schedule: string }).schedule,
    run_at: once ? new Date((draft.timing as { once: number }).once).toISOString() : "",
    timezone: draft.timeZone,
  };
}

/**
 * The change of a reminder. A repeating reminder made one-time also drops its
 * schedule, or the platform would keep repeating it.
 */
export function reminderChange(draft: ReminderDraft, repeated: boolean): UpdateJobInput {
  const text = draft.text.trim();
  const base = { name: text.slice(0, TITLE_FROM_PROMPT), prompt: text };
  if (draft.timing === null) return base;
  const members = timingMembers(draft.timing, draft.timeZone);
  return "once" in draft.timing && repeated ? { ...base, ...members, schedule: null } : { ...base, ...members };
}
