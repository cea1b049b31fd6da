/**
 * After a reconnection, closes the runs that were live when the connection
 * broke: each one's record is read afresh until the platform says it is no
 * longer running, and the receipt built from it is injected into the hub.
 */
import type { ActivityRun } from "@lumaro/client";
import type { ChatStreamHub, Receipt } from "./stream-hub";
import type { Timers } from "./stream-connection";

export const RECOVERY_INTERVAL_MS = 15000;
/** Failed lookups of one run after which it is given up for ended. */
export const RECOVERY_MAX_FAILURES = 3;

export type FetchRun = (runId: string) => Promise<ActivityRun>;

type RecoveryHub = Pick<ChatStreamHub, "liveRuns" | "receiveReceipt" | "abandonRun">;

export function receiptOf(run: ActivityRun): Receipt {
  return {
    type: "run_persisted",
    chat_id: run.chat_id,
    run_id: run.run_id,
    entry_ids: [...(run.response_entry_ids ?? [])],
    source: run.source,
    label: run.label,
    error: run.error ?? "",
  };
}

export class RunRecovery {
  private readonly failures = new Map<string, number>();
  private timer: unknown = null;
  private round = 0;
  private stopped = false;

  constructor(
    private readonly hub: RecoveryHub,
    private readonly fetchRun: FetchRun,
    private readonly timers: Timers = {
      set: (callback, ms) => setTimeout(callback, ms),
      clear: (handle) => clearTimeout(handle as number),
    },
  ) {}

  /** Starts recovering the runs live right now (a recovery already under way is replaced). */
  schedule(): void {
    this.cancel();
    this.failures.clear();
    for (const run of this.hub.liveRuns()) this.failures.set(run.runId, 0);
    void this.check(++this.round);
  }

  stop(): void {
    this.stopped = true;
    this.cancel();
  }

  private cancel(): void {
    if (this.timer !== null) this.timers.clear(this.timer);
    this.timer = null;
  }

  private async check(round: number): Promise<void> {
    this.timer = null;
    const live = new Set(this.hub.liveRuns().map((run) => run.runId));
    const checks: Promise<void>[] = [];
    for (const runId of [...this.failures.keys()]) {
      if (live.has(runId)) checks.push(this.checkRun(runId));
      else this.failures.delete(runId);
    }
    await Promise.all(checks);
    if (this.stopped || round !== this.round || this.failures.size === 0) return;
    this.timer = this.timers.set(() => void this.check(round), RECOVERY_INTERVAL_MS);
  }

  private async checkRun(runId: string): Promise<void> {
    let run: ActivityRun;
    try {
      run = await this.fetchRun(runId);
    } catch {
      const failed = (this.failures.get(runId) ?? 0) + 1;
      this.failures.set(runId, failed);
      if (failed < RECOVERY_MAX_FAILURES) return;
      this.failures.delete(runId);
      if (!this.stopped) this.hub.abandonRun(runId);
      return;
    }
    if (run.status === "running" || this.stopped) return;
    this.failures.delete(runId);
    this.hub.receiveReceipt(receiptOf(run));
  }
}
