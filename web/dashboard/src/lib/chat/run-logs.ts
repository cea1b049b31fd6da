/** The recorded steps of runs that never stream into a conversation (helpers, check-ins, reminders). */
import type { JsonValue, RunSource } from "@lumaro/client";
import type { RunEvent } from "./live-runs";
import { isBlank } from "./messages";

export const LOGGED_RUNS = 50;

export interface RunLogStep {
  readonly id: string;
  readonly name: string;
  readonly input: JsonValue;
  readonly isError: boolean | null;
  readonly preview: string | null;
  readonly startedAt: number;
  readonly endedAt: number | null;
}

export interface RunLog {
  readonly runId: string;
  readonly chatId: string;
  readonly source: RunSource | null;
  readonly label: string | null;
  readonly task: string | null;
  readonly helperId: string | null;
  readonly steps: readonly RunLogStep[];
  readonly ended: boolean;
  readonly error: string | null;
  readonly output: string | null;
}

/** How a logged run stands: running until its end arrives, then as its error says. */
export function runLogStatus(log: RunLog): "running" | "done" | "failed" | "stopped" {
  if (!log.ended) return "running";
  if (isBlank(log.error)) return "done";
  return log.error === "interrupted" ? "stopped" : "failed";
}

function filled(value: string | null | undefined): string | null {
  return value == null || value.trim() === "" ? null : value;
}

function apply(log: RunLog, event: RunEvent, now: number): RunLog {
  switch (event.type) {
    case "run_start":
      return {
        ...log,
        source: event.source,
        label: filled(event.label),
        task: filled(event.task) ?? log.task,
        helperId: filled(event.helper_id) ?? log.helperId,
      };
    case "tool_start":
      if (log.steps.some((step) => step.id === event.tool_call_id)) return log;
      return {
        ...log,
        steps: [
          ...log.steps,
          {
            id: event.tool_call_id,
            name: event.name,
            input: event.arguments,
            isError: null,
            preview: null,
            startedAt: now,
            endedAt: null,
          },
        ],
      };
    case "tool_end":
      return {
        ...log,
        steps: log.steps.map((step) =>
          step.id === event.tool_call_id
            ? { ...step, isError: event.is_error, preview: event.preview ?? null, endedAt: now }
            : step,
        ),
      };
    case "run_end":
      return { ...log, ended: true, error: event.error, output: event.output ?? null };
    default:
      return log;
  }
}

export class RunLogs {
  private readonly logs = new Map<string, RunLog>();

  constructor(private readonly now: () => number = Date.now) {}

  get(runId: string): RunLog | null {
    return this.logs.get(runId) ?? null;
  }

  /** Every log, least recently updated first. */
  list(): RunLog[] {
    return [...this.logs.values()];
  }

  record(event: RunEvent, source: RunSource | null): void {
    const log = this.logs.get(event.run_id) ?? {
      runId: event.run_id,
      chatId: event.chat_id,
      source,
      label: null,
      task: null,
      helperId: null,
      steps: [],
      ended: false,
      error: null,
      output: null,
    };
    this.logs.delete(event.run_id);
    this.logs.set(event.run_id, apply(log, event, this.now()));
    for (const runId of this.logs.keys()) {
      if (this.logs.size <= LOGGED_RUNS) break;
      this.logs.delete(runId);
    }
  }

  /** Forgets an ended log; true when one was forgotten. */
  forgetEnded(runId: string): boolean {
    return this.logs.get(runId)?.ended === true && this.logs.delete(runId);
  }
}
