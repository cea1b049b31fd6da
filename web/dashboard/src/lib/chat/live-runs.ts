/** The runs the agent is doing right now, with what each is doing, as an immutable list. */
import type { PlatformEvent, RunSource } from "@lumaro/client";

export type RunPhase = "thinking" | "writing" | "working";

export interface LiveRun {
  readonly runId: string;
  readonly chatId: string;
  readonly source: RunSource | null;
  readonly label: string | null;
  readonly phase: RunPhase;
  readonly waitingFor: string | null;
  /** The newest open tool's name. */
  readonly tool: string | null;
  readonly startedAt: number;
}

export type RunEvent = Exclude<PlatformEvent, { type: "post" | "approval" | "request_state" | "memory_edit" }>;

interface Tracked {
  chatId: string;
  source: RunSource | null;
  label: string | null;
  tools: Map<string, string>;
  phase: RunPhase;
  waitingFor: string | null;
  startedAt: number;
}

function newestTool(run: Tracked): string | null {
  return [...run.tools.values()].at(-1) ?? null;
}

function view(runId: string, run: Tracked): LiveRun {
  const { chatId, source, label, phase, waitingFor, startedAt } = run;
  return { runId, chatId, source, label, phase, waitingFor, tool: newestTool(run), startedAt };
}

export class LiveRuns {
  private readonly runs = new Map<string, Tracked>();
  private published: readonly LiveRun[] = [];

  constructor(private readonly now: () => number = Date.now) {}

  list(): readonly LiveRun[] {
    return this.published;
  }

  has(runId: string): boolean {
    return this.runs.has(runId);
  }

  chatOf(runId: string): string | null {
    return this.runs.get(runId)?.chatId ?? null;
  }

  source(runId: string): RunSource | null {
    return this.runs.get(runId)?.source ?? null;
  }

  /** Fills a learned source into a live run that has none; true when the list changed. */
  learnSource(runId: string, source: RunSource): boolean {
    const run = this.runs.get(runId);
    if (!run || run.source !== null) return false;
    run.source = source;
    return this.publish();
  }

  /** Forgets a run; true when it was live. */
  remove(runId: string): boolean {
    if (!this.runs.delete(runId)) return false;
    return this.publish();
  }

  /** Applies a run's event; true when the published list changed. */
  track(event: RunEvent, learned: RunSource | null): boolean {
    if (event.type === "run_end" || event.type === "run_persisted") return this.remove(event.run_id);
    let run = this.runs.get(event.run_id);
    if (!run) {
      run = {
        chatId: event.chat_id,
        source: learned,
        label: null,
        tools: new Map(),
        phase: "thinking",
        waitingFor: null,
        startedAt: this.now(),
      };
      this.runs.set(event.run_id, run);
    }
    const before = [run.phase, run.waitingFor, newestTool(run)].join("\u0000");
    run.waitingFor = event.type === "run_status" ? event.text : null;
    switch (event.type) {
      case "run_start":
        run.source = event.source;
        run.label = event.label;
        run.tools.clear();
        run.phase = "thinking";
        return this.publish();
      case "text_delta":
        run.phase = run.tools.size > 0 ? "working" : "writing";
        break;
      case "tool_start":
        run.tools.set(event.tool_call_id, event.name);
        run.phase = "working";
        break;
      case "tool_end":
        run.tools.delete(event.tool_call_id);
        run.phase = run.tools.size > 0 ? "working" : "thinking";
        break;
    }
    const created = this.published.every((entry) => entry.runId !== event.run_id);
    const after = [run.phase, run.waitingFor, newestTool(run)].join("\u0000");
    return created || before !== after ? this.publish() : false;
  }

  /** Publishes the list afresh (so that subscribers see a new identity). */
  publish(): true {
    this.published = [...this.runs].map(([runId, run]) => view(runId, run));
    return true;
  }
}
