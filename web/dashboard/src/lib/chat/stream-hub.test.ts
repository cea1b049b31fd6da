import type { PlatformEvent } from "@lumaro/client";
import { describe, expect, it } from "vitest";
import { harness, post, requestState, runEvents, settle } from "./hub-harness";
import { COMPLETED_RUN_LIMIT } from "./stream-hub";

const r1 = runEvents("c1", "r1");

function listen(h: ReturnType<typeof harness>, chatId = "c1") {
  const seen: string[] = [];
  const resets: string[] = [];
  h.hub.subscribe(chatId, { onEvent: (event) => seen.push(event.type), onReset: () => resets.push("chat") });
  return { seen, resets };
}

describe("admitting and dispatching events", () => {
  const cases: {
    name: string;
    frames: object[];
    lookup?: "chat" | "job" | "fail";
    chat: string[];
    logSteps?: number;
  }[] = [
    {
      name: "deltas of an unknown run wait for its source and, for a helper, go only to its log",
      frames: [r1.delta("a"), r1.toolStart("t1", "web_search"), r1.toolEnd("t1")],
      lookup: "job",
      chat: [],
      logSteps: 1,
    },
    {
      name: "a failed lookup lets the held events flow in order as a thread run's",
      frames: [r1.delta("a"), r1.delta("b")],
      lookup: "fail",
      chat: ["text_delta", "text_delta"],
    },
    {
      name: "a run whose start was seen is not looked up",
      frames: [r1.start(), r1.delta("a"), r1.end(), r1.persisted()],
      chat: ["run_start", "text_delta", "run_end", "run_persisted"],
    },
    {
      name: "a post delivered twice reaches listeners once; a helper's post never",
      frames: [post("c1", "p1"), post("c1", "p1"), post("c1", "p2", "job")],
      chat: ["post"],
    },
    {
      name: "events after the run's receipt, a repeated receipt included, are dropped",
      frames: [r1.start(), r1.persisted(), r1.delta("late"), r1.persisted()],
      chat: ["run_start", "run_persisted"],
    },
    {
      name: "frames that are not JSON or do not match their schema are dropped",
      frames: [{ type: "text_delta", chat_id: "c1" }, r1.start()],
      chat: ["run_start"],
    },
  ];

  it.each(cases)("$name", async ({ frames, lookup, chat, logSteps }) => {
    const h = harness();
    h.hub.start();
    const { seen } = listen(h);
    h.connection().onMessage("text_delta", "{not json");
    h.send(...frames);
    if (lookup) {
      expect(seen).toEqual([]);
      const pending = h.lookups.get("r1")!;
      if (lookup === "fail") pending.reject(new Error("lookup failed"));
      else pending.resolve(lookup);
      await settle();
    }
    expect(seen).toEqual(chat);
    if (logSteps !== undefined) expect(h.hub.runLog("r1")?.steps).toHaveLength(logSteps);
  });

  it("gives memory edits only to memory-edit listeners", () => {
    const h = harness();
    h.hub.start();
    const edits: string[] = [];
    const everything: string[] = [];
    h.hub.subscribeMemoryEdits((event) => edits.push(event.edit_id));
    h.hub.subscribeAll({ onEvent: (event) => everything.push(event.type) });
    h.send({ type: "memory_edit", edit_id: "m1", activity: null, finished: true, changed: true, summary: null });
    expect([edits, everything]).toEqual([["m1"], []]);
  });

  it("fills a learned source into a live run once, and a helper's later events stay out of the chat", () => {
    const h = harness();
    h.hub.start();
    const { seen } = listen(h);
    h.send(r1.status("Reading"));
    expect(h.hub.liveRuns()).toEqual([]);
    h.lookups.get("r1")!.resolve("job");
    return settle().then(() => {
      expect(h.hub.liveRuns()).toMatchObject([{ runId: "r1", source: "job" }]);
      h.hub.learnSource("r1", "chat");
      h.send(r1.delta("x"));
      expect([h.hub.runSource("r1"), h.hub.isThreadRun("r1"), seen]).toEqual(["job", false, []]);
    });
  });

  it("keeps events of a run arriving during its lookup behind the held ones", async () => {
    const h = harness();
    h.hub.start();
    const deltas: string[] = [];
    h.hub.subscribe("c1", { onEvent: (event) => event.type === "text_delta" && deltas.push(event.delta) });
    h.send(r1.delta("one "), r1.delta("two "));
    h.lookups.get("r1")!.resolve("chat");
    h.send(r1.delta("three"));
    await settle();
    expect(deltas).toEqual(["one ", "two ", "three"]);
  });

  it("shows an approval in both its chat and the chat it is delivered to, and records it with the run", () => {
    const h = harness();
    h.hub.start();
    const home = listen(h, "c1");
    const side = listen(h, "c2");
    const approval = {
      type: "approval",
      id: "a1",
      chat_id: "c2",
      tool_call_id: "t1",
      tool_name: "x",
      status: "approved",
      delivery_chat_id: "c1",
    };
    h.send(r1.start(), approval);
    expect([home.seen, side.seen]).toEqual([["run_start", "approval"], ["approval"]]);
    expect(h.hub.activeRun("c1")?.events.map((event) => event.type)).toEqual(["run_start", "approval"]);
  });

  it("shows an approval of a relayed task in the side chat it was relayed from", () => {
    const h = harness();
    h.hub.start();
    const side = listen(h, "side-3");
    const relay = listen(h, "cron:relay:side-3");
    const base = { type: "approval", id: "a1", tool_call_id: "t1", tool_name: "x", status: "denied" };
    h.send({ ...base, chat_id: "cron:relay:side-3", delivery_chat_id: null });
    expect([relay.seen, side.seen]).toEqual([["approval"], ["approval"]]);
  });
});

describe("live runs", () => {
  it.each([
    { frames: [r1.start()], phase: "thinking", tool: null, waitingFor: null },
    { frames: [r1.start(), r1.delta("a")], phase: "writing", tool: null, waitingFor: null },
    {
      frames: [r1.start(), r1.toolStart("t1", "a"), r1.toolStart("t2", "b")],
      phase: "working",
      tool: "b",
      waitingFor: null,
    },
    {
      frames: [r1.start(), r1.toolStart("t1", "a"), r1.toolStart("t2", "b"), r1.toolEnd("t2")],
      phase: "working",
      tool: "a",
      waitingFor: null,
    },
    {
      frames: [r1.start(), r1.toolStart("t1", "a"), r1.toolEnd("t1")],
      phase: "thinking",
      tool: null,
      waitingFor: null,
    },
    { frames: [r1.start(), r1.toolStart("t1", "a"), r1.delta("x")], phase: "working", tool: "a", waitingFor: null },
    {
      frames: [r1.start(), r1.delta("a"), r1.status("Waiting for your approval")],
      phase: "writing",
      tool: null,
      waitingFor: "Waiting for your approval",
    },
    { frames: [r1.start(), r1.status("Waiting"), r1.delta("a")], phase: "writing", tool: null, waitingFor: null },
  ])("after $frames.length events: $phase, tool $tool", ({ frames, phase, tool, waitingFor }) => {
    const h = harness();
    h.hub.start();
    h.send(...frames);
    expect(h.hub.liveRuns()).toMatchObject([{ runId: "r1", chatId: "c1", source: "chat", phase, tool, waitingFor }]);
  });

  it("ends a run at its end or receipt, and republishes only on change", () => {
    const h = harness();
    h.hub.start();
    let published = 0;
    h.hub.subscribeLiveRuns(() => (published += 1));
    h.send(r1.start(), r1.delta("a"), r1.delta("b"));
    expect(published).toBe(2);
    const before = h.hub.liveRuns();
    h.send(r1.responseEnd("e1"));
    expect(h.hub.liveRuns()).toBe(before);
    h.send(r1.end());
    expect(h.hub.liveRuns()).toEqual([]);
    expect(h.hub.hasEndedRun("r1")).toBe(true);
  });
});

describe("connection", () => {
  it("waits 1, 2, 4, 8, 16 then 30 seconds between failed connections, and 1 again after an open", () => {
    const h = harness();
    h.hub.start();
    const waits: number[] = [];
    for (let i = 0; i < 7; i++) {
      h.connection().onError();
      waits.push(...h.timers.fire());
    }
    expect(waits).toEqual([1000, 2000, 4000, 8000, 16000, 30000, 30000]);
    h.connection().onOpen();
    h.connection().onError();
    expect(h.timers.fire()).toEqual([1000]);
  });

  it("ignores callbacks of a closed connection and stops retrying when stopped", () => {
    const h = harness();
    h.hub.start();
    const first = h.connection();
    first.onError();
    h.timers.fire();
    const { seen } = listen(h);
    first.onMessage("run_start", JSON.stringify(r1.start()));
    first.onError();
    expect([seen, h.timers.pending.size]).toEqual([[], 0]);
    h.connection().onError();
    h.hub.stop();
    expect(h.timers.pending.size).toBe(0);
  });

  it("resets every listener at the first open after a failure, keeping runs and receipts", () => {
    const h = harness();
    h.hub.start();
    const windowResets: string[] = [];
    h.hub.subscribeAll({ onEvent: () => undefined, onReset: () => windowResets.push("window") });
    const { resets } = listen(h);
    h.connection().onOpen();
    h.send(r1.start(), runEvents("c1", "r0").persisted(["e0"]));
    expect(resets).toEqual([]);
    h.connection().onError();
    h.timers.fire();
    h.connection().onOpen();
    expect([windowResets, resets]).toEqual([["window"], ["chat"]]);
    expect([h.hub.liveRuns().length, h.hub.receipts().length]).toEqual([1, 1]);
  });

  it("fails the connection when a streamed request state contradicts the stored one", () => {
    const h = harness();
    h.hub.start();
    h.send(requestState("c1", "1-1", "assigned", "r1", "e1"), requestState("c1", "1-1", "unanswered"));
    expect(h.timers.pending.size).toBe(1);
  });
});

describe("request states", () => {
  const assigned = {
    request_id: "1-1",
    chat_id: "c1",
    run_id: "r1",
    input_entry_id: "e1",
    source: "chat",
    label: null,
    error: null,
    status: "assigned",
    reason: null,
  } as const;
  it.each([
    {
      name: "a later queued leaves it assigned",
      next: { ...assigned, status: "queued", run_id: null, input_entry_id: null },
      status: "assigned",
    },
    {
      name: "a later unknown leaves it assigned",
      next: { ...assigned, status: "unknown", run_id: null, input_entry_id: null, reason: "unknown_or_expired" },
      status: "assigned",
    },
    {
      name: "a later unanswered conflicts",
      next: { ...assigned, status: "unanswered", run_id: null },
      error: "The request has conflicting outcomes.",
    },
    {
      name: "another chat",
      next: { ...assigned, chat_id: "c2" },
      error: "The request belongs to another conversation.",
    },
    {
      name: "another run",
      next: { ...assigned, run_id: "r2" },
      error: "The request has conflicting reply identities.",
    },
    {
      name: "another input entry",
      next: { ...assigned, input_entry_id: "e2" },
      error: "The request has conflicting message identities.",
    },
  ] as const)("stored assigned, $name", ({ next, status, error }) => {
    const h = harness();
    h.hub.receiveRequest(assigned);
    if (error) expect(() => h.hub.receiveRequest(next)).toThrow(error);
    else h.hub.receiveRequest(next);
    if (status) expect(h.hub.requestState("1-1")?.status).toBe(status);
  });

  it.each([
    {
      name: "assigned without its entry",
      state: { ...assigned, input_entry_id: null },
      error: "The message acknowledgement is missing its saved identity.",
    },
    {
      name: "queued with a run",
      state: { ...assigned, status: "queued", input_entry_id: null },
      error: "The queued message has an invalid assignment.",
    },
    {
      name: "unanswered with a run",
      state: { ...assigned, status: "unanswered" },
      error: "The unanswered message has an invalid assignment.",
    },
    {
      name: "unknown with a run",
      state: { ...assigned, status: "unknown", reason: "unknown_or_expired" },
      error: "The message lookup has an invalid outcome.",
    },
    {
      name: "unknown without its reason",
      state: { ...assigned, status: "unknown", run_id: null, input_entry_id: null },
      error: "The message acknowledgement has an invalid reason.",
    },
    {
      name: "assigned with a reason",
      state: { ...assigned, reason: "unknown_or_expired" },
      error: "The message acknowledgement has an invalid reason.",
    },
    {
      name: "another status",
      state: { ...assigned, status: "lost" },
      error: "The message acknowledgement has an invalid state.",
    },
    {
      name: "a malformed request id",
      state: { ...assigned, request_id: "abc" },
      error: "The message acknowledgement has an invalid identity.",
    },
  ])("rejects $name", ({ state, error }) => {
    expect(() => harness().hub.receiveRequest(state as never)).toThrow(error);
  });

  it("asks again about an unknown request only", () => {
    const h = harness();
    h.hub.receiveRequest({
      ...assigned,
      request_id: "2-2",
      status: "unknown",
      run_id: null,
      input_entry_id: null,
      reason: "unknown_or_expired",
    });
    h.hub.receiveRequest(assigned);
    h.hub.recheckRequest("2-2");
    h.hub.recheckRequest("1-1");
    expect(h.hub.requestStates().map((state) => state.request_id)).toEqual(["1-1"]);
  });
});

describe("submitted inputs", () => {
  const input = { text: "hi", attachments: [] };
  it.each([
    { accepted: { chat_id: "c1", request_id: "" }, error: "The message was not acknowledged." },
    {
      accepted: { chat_id: "c2", request_id: "1-1" },
      error: "The submitted message has conflicting acknowledgements.",
    },
    {
      accepted: { chat_id: "c1", request_id: "1-2" },
      error: "The submitted message has conflicting acknowledgements.",
    },
  ])("rejects an acknowledgement $accepted.chat_id/$accepted.request_id", ({ accepted, error }) => {
    const h = harness();
    h.hub.acceptInput("m1", { chat_id: "c1", request_id: "1-1" }, input);
    expect(() => h.hub.acceptInput("m1", accepted, input)).toThrow(error);
  });

  it("marks an input persisted when the history holds it, and forgets it once its run is saved", () => {
    const h = harness();
    h.hub.start();
    h.hub.acceptInput("m1", { chat_id: "c1", request_id: "1-1" }, input);
    h.send(requestState("c1", "1-1", "assigned", "r1", "e1"), r1.start());
    const rows = [{ role: "user", request_id: null, entry_id: "e1" }] as never;
    h.hub.reconcileInputs("c1", rows);
    expect(h.hub.submittedInputs()).toMatchObject([{ messageId: "m1", inputPersisted: true }]);
    h.send(r1.persisted(["e2"]));
    expect(h.hub.requestState("1-1")).not.toBeNull();
    h.hub.reconcileInputs("c1", rows);
    expect([h.hub.submittedInputs(), h.hub.requestState("1-1")]).toEqual([[], null]);
  });
});

describe("resent requests", () => {
  it("remembers a resent request once and tells its listeners of the change", () => {
    const h = harness();
    const told: number[] = [];
    h.hub.subscribeResent(() => told.push(h.hub.resentRequests().size));
    expect(h.hub.isResent("1-1")).toBe(false);
    h.hub.markResent("1-1");
    h.hub.markResent("1-1");
    expect([h.hub.isResent("1-1"), told]).toEqual([true, [1]]);
  });
});

describe("receipts", () => {
  function fill(pinFirst: "none" | "first" | "all") {
    const h = harness();
    h.hub.start();
    const pinned = (index: number) => pinFirst === "all" || (pinFirst === "first" && index === 0);
    for (let index = 0; index <= COMPLETED_RUN_LIMIT; index++) {
      const run = runEvents("c1", `r${index}`);
      if (pinned(index)) {
        h.hub.acceptInput(`m${index}`, { chat_id: "c1", request_id: `1-${index}` }, { text: "x", attachments: [] });
        h.send(requestState("c1", `1-${index}`, "assigned", `r${index}`, `e${index}`));
      }
      h.send(run.persisted());
    }
    return h.hub.receipts().map((receipt) => receipt.run_id);
  }

  it.each([
    { pin: "none", kept: COMPLETED_RUN_LIMIT, oldest: "r1" },
    { pin: "first", kept: COMPLETED_RUN_LIMIT, oldest: "r0", evicted: "r1" },
    { pin: "all", kept: COMPLETED_RUN_LIMIT + 1, oldest: "r0" },
  ] as const)("with 1025 stored and $pin pinned, keeps $kept", ({ pin, kept, oldest, ...rest }) => {
    const runs = fill(pin);
    expect([runs.length, runs[0]]).toEqual([kept, oldest]);
    if ("evicted" in rest) expect(runs).not.toContain(rest.evicted);
  });

  it("replays a run with its receipt, and refuses another chat's run", () => {
    const h = harness();
    h.hub.start();
    h.send(r1.start(), r1.delta("a"), r1.end(), r1.persisted(["e1"]));
    expect(h.hub.replayRun("c1", "r1").map((event: PlatformEvent) => event.type)).toEqual(["run_persisted"]);
    h.send(runEvents("c1", "r2").start());
    expect(() => h.hub.replayRun("c2", "r2")).toThrow("The reply belongs to another conversation.");
    expect(() => h.hub.replayRun("c2", "r1")).toThrow("The receipt belongs to another conversation.");
  });
});
