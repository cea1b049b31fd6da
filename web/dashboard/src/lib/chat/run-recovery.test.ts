import type { ActivityRun } from "@lumaro/client";
import { describe, expect, it } from "vitest";
import { harness, ManualTimers, runEvents, settle } from "./hub-harness";
import { RECOVERY_INTERVAL_MS, RECOVERY_MAX_FAILURES, RunRecovery } from "./run-recovery";

const r1 = runEvents("c1", "r1");

function record(status: ActivityRun["status"], responseEntryIds: string[] | null): ActivityRun {
  return {
    run_id: "r1",
    chat_id: "c1",
    source: "chat",
    label: null,
    status,
    error: status === "stopped" ? "interrupted" : null,
    started_at: "2026-01-01T00:00:00.000Z",
    ended_at: status === "running" ? null : "2026-01-01T00:01:00.000Z",
    step_count: 0,
    response_entry_ids: responseEntryIds,
  };
}

type Answer = ActivityRun | "fails";

/** A run live when the connection broke, recovered by rounds answering these records in turn. */
async function recover(answers: Answer[]) {
  const h = harness();
  h.hub.start();
  h.send(r1.start(), r1.delta("Hel"));
  const receipts: string[][] = [];
  h.hub.subscribeAll({ onEvent: (event) => event.type === "run_persisted" && receipts.push([...event.entry_ids]) });
  const timers = new ManualTimers();
  let asked = 0;
  const recovery = new RunRecovery(
    h.hub,
    async () => {
      const answer = answers[Math.min(asked++, answers.length - 1)]!;
      if (answer === "fails") throw new Error("lookup failed");
      return answer;
    },
    timers,
  );
  recovery.schedule();
  await settle();
  let rounds = 1;
  while (timers.pending.size > 0 && rounds < 10) {
    expect([...timers.pending.values()].map((timer) => timer.ms)).toEqual([RECOVERY_INTERVAL_MS]);
    timers.fire();
    await settle();
    rounds += 1;
  }
  return { h, receipts, rounds, asked };
}

describe("recovering runs that were live when the connection broke", () => {
  it.each([
    {
      name: "saved with its entries: closed at once",
      answers: [record("done", ["e1", "e2"])],
      receipts: [["e1", "e2"]],
      rounds: 1,
    },
    { name: "ended without entries: closed with none", answers: [record("stopped", null)], receipts: [[]], rounds: 1 },
    {
      name: "still running, then saved: closed in the next round",
      answers: [record("running", null), record("done", ["e1"])],
      receipts: [["e1"]],
      rounds: 2,
    },
    {
      name: "never found: given up after a bounded number of lookups",
      answers: ["fails" as const],
      receipts: [],
      rounds: RECOVERY_MAX_FAILURES,
    },
    {
      name: "found after a failed lookup",
      answers: ["fails" as const, record("failed", ["e1"])],
      receipts: [["e1"]],
      rounds: 2,
    },
  ])("$name", async ({ answers, receipts, rounds }) => {
    const result = await recover(answers);
    expect(result.receipts).toEqual(receipts);
    expect(result.rounds).toBe(rounds);
    expect(result.h.hub.liveRuns()).toEqual([]);
    expect(result.h.hub.activeRun("c1")).toBeNull();
  });

  it("does not look up a run that ended on the stream meanwhile", async () => {
    const h = harness();
    h.hub.start();
    h.send(r1.start());
    let asked = 0;
    const recovery = new RunRecovery(h.hub, async () => (asked++, record("running", null)), new ManualTimers());
    recovery.schedule();
    await settle();
    h.send(r1.end(), r1.persisted(["e1"]));
    recovery.schedule();
    await settle();
    expect(asked).toBe(1);
  });
});
