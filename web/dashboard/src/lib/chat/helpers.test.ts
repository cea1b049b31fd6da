import { throwIfProblem, type ActivityDetail, type ActivityRun } from "@lumaro/client";
import { describe, expect, it } from "vitest";
import { placeThreadHelpers, type ThreadHelper } from "./helper-placement";
import { resolveHelperResults } from "./helper-results";
import { helperOutcome, helperRun, helperStatusLine, helperTitle, stepDuration, type HelperRun } from "./helper-runs";
import { stopHelper } from "./helper-stop";
import type { ConversationMessage } from "./messages";
import type { RunLog } from "./run-logs";
import { jobResultMessage } from "./posts";
import { reply, toolPart } from "./test-fixtures";

const T0 = "2026-01-01T10:00:00.000Z";
const at = (seconds: number) => new Date(Date.parse(T0) + seconds * 1000).toISOString();

const log = (fields: Partial<RunLog> = {}): RunLog => ({
  runId: "h1",
  chatId: "c1",
  source: "job",
  label: "Research",
  task: "Find facts.",
  helperId: "hlp_1",
  steps: [],
  ended: false,
  error: "",
  output: null,
  ...fields,
});

const record = (fields: Partial<ActivityDetail> = {}): ActivityDetail => ({
  run_id: "h1",
  chat_id: "c1",
  source: "job",
  label: "Research",
  status: "running",
  error: null,
  started_at: T0,
  ended_at: null,
  step_count: 0,
  response_entry_ids: null,
  steps: [],
  ...fields,
});

const logStep = (id: string, isError: boolean | null, name = "web_search") => ({
  id,
  name,
  input: { query: id },
  isError,
  preview: null,
  startedAt: Date.parse(at(0)),
  endedAt: null,
});
const recordStep = (id: string, isError: boolean | null) => ({
  tool_call_id: id,
  name: "read",
  arguments: {},
  is_error: isError,
  preview: "p",
  started_at: at(0),
  ended_at: at(2),
});

describe("helper runs", () => {
  it("is nothing without a log or a record", () => {
    expect(helperRun("h1", undefined, undefined)).toBeNull();
  });

  it.each([
    { name: "a running log", log: log(), record: undefined, status: "running", error: undefined },
    { name: "an ended log", log: log({ ended: true }), record: record(), status: "done", error: undefined },
    {
      name: "an interrupted log",
      log: log({ ended: true, error: "interrupted" }),
      record: undefined,
      status: "stopped",
      error: undefined,
    },
    {
      name: "a failed log",
      log: log({ ended: true, error: "Out of time" }),
      record: record(),
      status: "failed",
      error: "Out of time",
    },
    {
      name: "a record that failed",
      log: undefined,
      record: record({ status: "failed", error: "Crashed" }),
      status: "failed",
      error: "Crashed",
    },
    {
      name: "a record that failed without a reason",
      log: undefined,
      record: record({ status: "failed", error: " " }),
      status: "failed",
      error: undefined,
    },
    {
      name: "a running log over a finished record",
      log: log(),
      record: record({ status: "done" }),
      status: "done",
      error: undefined,
    },
  ])("status of $name", ({ log: runLog, record: detail, status, error }) => {
    const run = helperRun("h1", runLog, detail)!;
    expect(run.status).toBe(status);
    expect(run.error).toBe(error);
  });

  it("merges recorded and live steps", () => {
    const run = helperRun(
      "h1",
      log({ steps: [logStep("a", true), logStep("b", null), logStep("c", null)] }),
      record({ steps: [recordStep("a", false), recordStep("b", null)] }),
    )!;
    expect(run.steps.map((step) => [step.id, step.name, step.phase])).toEqual([
      ["a", "read", "done"],
      ["b", "web_search", "running"],
      ["c", "web_search", "running"],
    ]);
    expect(run.steps[1]!.activity).toBe("Searching the web for 'b'");
  });

  it.each([
    { status: "stopped", phases: ["stopped", "stopped", "done"] },
    { status: "failed", phases: ["stopped", "failed", "done"] },
  ])("settles its steps when it has $status", ({ status, phases }) => {
    const error = status === "stopped" ? "interrupted" : "boom";
    const run = helperRun(
      "h1",
      log({ ended: true, error, steps: [logStep("a", null), logStep("b", true), logStep("c", false)] }),
      undefined,
    )!;
    expect(run.steps.map((step) => step.phase)).toEqual(phases);
  });

  it.each([
    {
      label: null,
      task: "Find the cheapest flight to Lisbon next week. Then book it.",
      title: "Find the cheapest flight to Lisbon…",
    },
    { label: "Helper", task: "**Check** the `weather`!", title: "Check the weather" },
    { label: " ", task: "summarise my inbox:\nthen reply", title: "Summarise my inbox" },
    { label: "Travel agent", task: "Anything", title: "Travel agent" },
    { label: null, task: "one two three four five six", title: "One two three four five six" },
    { label: null, task: "  # > ", title: "Helper" },
    { label: null, task: null, title: "Helper" },
  ])("titles $label / $task", ({ label, task, title }) => {
    expect(helperTitle(label, task)).toBe(title);
  });

  const run = (fields: Partial<HelperRun>): HelperRun => ({
    runId: "h1",
    name: "R",
    task: null,
    helperId: null,
    status: "running",
    steps: [],
    output: null,
    startedAt: T0,
    endedAt: null,
    ...fields,
  });
  const step = (id: string, phase: "running" | "done") => ({
    id,
    name: "read",
    input: {},
    phase,
    activity: `Reading ${id}`,
    preview: null,
    startedAt: T0,
    endedAt: null,
  });

  it.each([
    { run: run({}), line: "Working on it…" },
    { run: run({ steps: [step("a", "running"), step("b", "done")] }), line: "Reading a…" },
    { run: run({ steps: [step("w", "running")] }), line: "Needs your OK…" },
    { run: run({ status: "done" }), line: "Done" },
    { run: run({ status: "done", steps: [step("a", "done"), step("b", "done")] }), line: "Done · 2 steps" },
    { run: run({ status: "stopped" }), line: "Stopped" },
    { run: run({ status: "failed" }), line: "Didn't finish" },
  ])("status line $line", ({ run: helper, line }) => {
    expect(helperStatusLine(helper, (id) => id === "w")).toBe(line);
  });

  it.each([
    {
      run: run({
        status: "done",
        output: "```js\nx()\n```\n---\n## **Found** [three](https://x.example) facts\n- more",
      }),
      outcome: "Found three facts",
    },
    { run: run({ status: "done", output: "> 1. _Quoted_ list" }), outcome: "Quoted list" },
    { run: run({ status: "done", output: "  \n", task: "The task" }), outcome: "The task" },
    { run: run({ status: "done" }), outcome: "Done" },
    { run: run({ status: "failed", error: "Out of time" }), outcome: "Out of time" },
    { run: run({ status: "failed" }), outcome: "Didn't finish" },
    { run: run({ status: "running" }), outcome: null },
  ])("outcome $outcome", ({ run: helper, outcome }) => {
    expect(helperOutcome(helper)).toBe(outcome);
  });

  it.each([
    [0.4, null],
    [1.6, "2s"],
    [59.4, "59s"],
    [120, "2m"],
    [125, "2m 5s"],
  ])("a step of %d seconds lasts %s", (seconds, text) => {
    expect(stepDuration({ startedAt: T0, endedAt: at(seconds) })).toBe(text);
  });

  it("gives no duration to a running step", () => {
    expect(stepDuration({ startedAt: T0, endedAt: null })).toBeNull();
  });
});

const storedResult = (id: string, helper: string, seconds: number, text = "Result"): ConversationMessage => ({
  id,
  role: "assistant",
  metadata: { kind: "job-result", helper, at: at(seconds), runId: null, entryIds: [id], saved: true },
  parts: [{ type: "text", text }],
});
const finishedRun = (
  run_id: string,
  label: string,
  endedSeconds: number,
  output: string | null = null,
): ActivityRun => ({
  run_id,
  chat_id: "c1",
  source: "job",
  label,
  status: "done",
  error: null,
  started_at: T0,
  ended_at: at(endedSeconds),
  step_count: 1,
  response_entry_ids: null,
  output,
});

describe("helper results", () => {
  it("gives the later-ended run to the first of two undecided results", () => {
    const results = resolveHelperResults(
      [storedResult("m1", "R", 100), storedResult("m2", "R", 110)],
      [finishedRun("early", "R", 50), finishedRun("late", "R", 60)],
    );
    expect([...results.runOf]).toEqual([
      ["m1", "late"],
      ["m2", "early"],
    ]);
  });

  it.each([
    {
      name: "the run whose output the result quotes",
      runs: [finishedRun("a", "R", 50, "Blue sky"), finishedRun("b", "R", 60, "Wet water")],
      text: "It said: Blue sky",
      run: "a",
    },
    { name: "a run of the same label only", runs: [finishedRun("a", "Other", 50)], text: "x", run: undefined },
    { name: "a run ended up to a minute after", runs: [finishedRun("a", "R", 160)], text: "x", run: "a" },
    { name: "not one ended later", runs: [finishedRun("a", "R", 161)], text: "x", run: undefined },
    {
      name: "not one ended over ten minutes before",
      runs: [finishedRun("a", "R", 100 - 601)],
      text: "x",
      run: undefined,
    },
    {
      name: "not a main run",
      runs: [{ ...finishedRun("a", "R", 50), source: "chat" as const }],
      text: "x",
      run: undefined,
    },
  ])("matches $name", ({ runs, text, run }) => {
    expect(resolveHelperResults([storedResult("m", "R", 100, text)], runs).runOf.get("m")).toBe(run);
  });

  it("hides a live placeholder whose run a stored result claimed, and keeps one still waiting", () => {
    const messages = [storedResult("m", "R", 100), jobResultMessage("done-run", "R"), jobResultMessage("other", "R")];
    const results = resolveHelperResults(messages, [finishedRun("done-run", "R", 90)]);
    expect([...results.hidden]).toEqual(["job-result:done-run"]);
    expect(results.runOf.get("job-result:other")).toBe("other");
  });
});

describe("helper placement in the thread", () => {
  const helper = (runId: string, fields: Partial<ThreadHelper> = {}): ThreadHelper => ({
    runId,
    helperId: `hlp_${runId}`,
    startedAt: T0,
    running: true,
    handoffRunId: null,
    ...fields,
  });
  const started = (id: string, helperId: string) =>
    reply(id, [
      toolPart(`t-${id}`, "delegate", "output-available", { output: `Started Research (helper id ${helperId})` }),
    ]);
  const user: ConversationMessage = {
    id: "u",
    role: "user",
    metadata: { kind: "user", runId: null, entryIds: [], saved: true },
    parts: [],
  };
  const none = { runOf: new Map<string, string>(), hidden: new Set<string>() };
  const outline = (items: ReturnType<typeof placeThreadHelpers>) =>
    items.map((item) => (item.kind === "helper" ? `helper ${item.runId}` : item.message.id));

  it.each([
    {
      name: "after the message that started it",
      messages: [user, started("A", "hlp_h1"), reply("B", [])],
      helpers: [helper("h1")],
      items: ["u", "A", "helper h1", "B"],
    },
    {
      name: "after its main run's message",
      messages: [user, reply("A", []), reply("B", [])],
      helpers: [helper("h1", { handoffRunId: "A" })],
      items: ["u", "A", "helper h1", "B"],
    },
    {
      name: "after a call still being prepared",
      messages: [
        reply("A", [toolPart("t", "run_job", "input-available")]),
        reply("B", [toolPart("t2", "run_job", "input-streaming")]),
        reply("C", []),
      ],
      helpers: [helper("h1")],
      items: ["A", "B", "helper h1", "C"],
    },
    {
      name: "after the first message otherwise",
      messages: [jobResultMessage("x", null), user, reply("A", [])],
      helpers: [helper("h1")],
      items: ["job-result:x", "u", "helper h1", "A"],
    },
    { name: "at the top of an empty thread", messages: [], helpers: [helper("h1")], items: ["helper h1"] },
    {
      name: "nowhere when finished, unmatched and not started here",
      messages: [user, reply("A", [])],
      helpers: [helper("h1", { running: false, handoffRunId: "A" })],
      items: ["u", "A"],
    },
    {
      name: "in start order, then by run id",
      messages: [user],
      helpers: [
        helper("b", { startedAt: at(5) }),
        helper("c", { startedAt: at(1) }),
        helper("a", { startedAt: at(5) }),
      ],
      items: ["u", "helper c", "helper a", "helper b"],
    },
  ])("places a helper $name", ({ messages, helpers, items }) => {
    expect(outline(placeThreadHelpers(messages, helpers, none))).toEqual(items);
  });

  it("shows a placed helper's results only in its card", () => {
    const messages = [
      user,
      started("A", "hlp_h1"),
      storedResult("m", "R", 100),
      jobResultMessage("h1", "R"),
      jobResultMessage("h2", "R"),
    ];
    const results = {
      runOf: new Map([
        ["m", "h1"],
        ["job-result:h2", "h2"],
      ]),
      hidden: new Set(["job-result:h1"]),
    };
    const finished = helper("h1", { running: false });
    expect(outline(placeThreadHelpers(messages, [finished], results))).toEqual([
      "u",
      "A",
      "helper h1",
      "job-result:h2",
    ]);
  });

  it("places a finished helper with a matched result after its main run", () => {
    const results = { runOf: new Map([["m", "h1"]]), hidden: new Set<string>() };
    const items = placeThreadHelpers(
      [user, reply("A", []), storedResult("m", "R", 1)],
      [helper("h1", { running: false, handoffRunId: "A" })],
      results,
    );
    expect(outline(items)).toEqual(["u", "A", "helper h1"]);
  });
});

describe("stopping a helper", () => {
  const problem = (status: number, code: string) => () =>
    throwIfProblem(
      new Response(JSON.stringify({ code, title: "x" }), {
        status,
        headers: { "Content-Type": "application/problem+json" },
      }),
    );
  it.each([
    {
      name: "stops it",
      stop: async () => ({ helper_id: "h", request_id: "q" }),
      outcome: { stopped: true, message: "Stopping the helper…" },
    },
    {
      name: "finds it already finished",
      stop: problem(409, "helper.finished"),
      outcome: { stopped: false, message: "That helper had already finished." },
    },
    {
      name: "fails otherwise",
      stop: problem(500, "internal"),
      outcome: { stopped: false, message: "That didn't stop it. Try again in a moment." },
    },
    {
      name: "fails offline",
      stop: () => Promise.reject(new TypeError("Failed to fetch")),
      outcome: { stopped: false, message: "That didn't stop it. Try again in a moment." },
    },
  ])("$name", async ({ stop, outcome }) => {
    expect(await stopHelper(stop, "hlp_1")).toEqual(outcome);
  });
});
