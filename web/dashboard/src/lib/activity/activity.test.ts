import { describe, expect, it } from "vitest";
import { explainFailure } from "./failure";
import { run, step } from "./fixtures.support";
import { runDuration, runOutcome } from "./outcome";
import { runPrompts } from "./run-prompts";
import { summarizeRun } from "./summary";
import { currentStep, timelineSteps } from "./timeline";

const at = (seconds: number) => new Date(Date.parse("2026-03-02T10:00:00.000Z") + seconds * 1000).toISOString();

describe("a run's duration", () => {
  it.each([
    { seconds: 59.4, text: "59s" },
    { seconds: 59.6, text: "1m" },
    { seconds: 125, text: "2m" },
    { seconds: 3 * 3600, text: "3h" },
    { seconds: 3 * 3600 + 29 * 60, text: "3h 29m" },
    { seconds: -5, text: "0s" },
  ])("$seconds seconds read $text", ({ seconds, text }) => {
    expect(runDuration(run({ ended_at: at(seconds) }))).toBe(text);
  });

  it("is not shown while the run runs", () => {
    expect(runDuration(run({ status: "running", ended_at: null }))).toBeNull();
  });
});

describe("a run's outcome", () => {
  it.each([
    { status: "running", error: null, label: "Working on it", tone: "running" },
    { status: "done", error: null, label: "Done", tone: "done" },
    { status: "stopped", error: null, label: "Stopped", tone: "stopped" },
    { status: "failed", error: "interrupted", label: "Stopped", tone: "stopped" },
    { status: "failed", error: "model timeout", label: "Didn't finish", tone: "failed" },
  ] as const)("$status ($error)", ({ status, error, label, tone }) => {
    expect(runOutcome({ status, error })).toEqual({ label, tone });
  });
});

describe("a run's summary", () => {
  it("is titled by its repeated action and tells the rest with the step count", () => {
    const steps = [
      step("web_fetch", false, { arguments: { url: "https://a.example/x" } }),
      step("write", false, { arguments: { path: "notes.md" } }),
      step("web_fetch", false, { arguments: { url: "https://b.example/y" } }),
      step("write", false, { arguments: { path: "plan.md" } }),
      step("web_fetch", false, { arguments: { url: "https://c.example/z" } }),
    ];
    const summary = summarizeRun(run(), steps, { kind: "text", text: "Research flights" });
    expect(summary.title).toMatch(/ twice$/);
    expect(summary.line).toMatch(/^also .+ 3 times · 5 steps$/);
    expect(summary.origin).toBeNull();
  });

  it("keeps only the last attempt of a retried tool, and only when it worked", () => {
    const steps = [step("write", true), step("write", false), step("web_search", true)];
    const summary = summarizeRun(run(), steps, undefined);
    expect(summary.line).toBe("");
    expect(summary.title).not.toBe("Conversation");
    expect(summarizeRun(run(), [step("write", true)], undefined).title).toBe("Conversation");
  });

  it.each([
    { fields: { source: "chat" }, prompt: { kind: "helper-result" }, title: "Helper results", origin: null },
    {
      fields: { source: "chat" },
      prompt: { kind: "text", text: `  Plan   my\nweek ${"x".repeat(80)}` },
      title: `Plan my week ${"x".repeat(47)}…`,
      origin: null,
    },
    { fields: { source: "job", task: null, label: "Flight scout" }, title: "Worked on a task", origin: "Flight scout" },
    { fields: { source: "check_in" }, title: "Check-in", origin: null },
    { fields: { source: "reminder" }, title: "Reminder", origin: null },
    { fields: { source: "task", label: "Morning brief" }, title: "Morning brief", origin: "Scheduled" },
    { fields: { source: "task", label: null }, title: "Scheduled task", origin: "Scheduled" },
    { fields: { source: "trigger", label: "gmail:new_message" }, title: "gmail:new_message", origin: "From Gmail" },
  ] as const)("without an action, a $fields.source run reads $title", ({ fields, prompt, title, origin }) => {
    const summary = summarizeRun(run(fields), [], prompt);
    expect(summary.title).toBe(title);
    expect(summary.origin).toBe(origin);
  });

  it("does not repeat an origin equal to the title", () => {
    expect(summarizeRun(run({ source: "reminder" }), [], undefined).origin).toBeNull();
  });
});

describe("a failure's explanation", () => {
  it.each([
    {
      steps: [step("composio_execute", true), step("web_search", false)],
      text: /^Sam couldn't finish: .+\.$/,
      fix: "Check the app is still connected, then ask Sam to try again.",
      link: "/apps",
    },
    { steps: [step("bash", true)], text: /^Sam couldn't finish: .+\.$/, fix: "Ask Sam to try again.", link: undefined },
    {
      steps: [step("bash", false)],
      text: /^Sam stopped before it finished\.$/,
      fix: "Ask Sam to try again.",
      link: undefined,
    },
  ])("names the last failed step: $fix", ({ steps, text, fix, link }) => {
    const explanation = explainFailure({ status: "failed", error: "boom" }, steps, "Sam")!;
    expect(explanation.text).toMatch(text);
    expect(explanation.fix).toBe(fix);
    expect(explanation.link?.route).toBe(link);
  });

  it("is not given for a run the user stopped", () => {
    expect(explainFailure({ status: "failed", error: "interrupted" }, [step("bash", true)], "Sam")).toBeNull();
  });
});

describe("a run's step log", () => {
  it("folds retries, names each phase by the run's state and counts the tries", () => {
    const steps = [step("bash", true, { preview: "[error] exit 1. More" }), step("bash", false), step("read", null)];
    expect(timelineSteps({ status: "running" }, steps).map((entry) => [entry.phase, entry.note])).toEqual([
      ["done", "took 2 tries"],
      ["running", undefined],
    ]);
    expect(timelineSteps({ status: "running" }, steps)[0]!.problems).toEqual([{ text: "exit 1.", count: 1 }]);
    expect(timelineSteps({ status: "stopped" }, steps).map((entry) => entry.phase)).toEqual(["done", "stopped"]);
    expect(timelineSteps({ status: "stopped" }, [step("bash", true)])[0]!.phase).toBe("stopped");
    expect(timelineSteps({ status: "failed" }, [step("bash", true, { preview: "no" })])[0]).toMatchObject({
      phase: "failed",
      result: "no",
    });
  });

  it("shows the open step of a running run as what it does now", () => {
    expect(currentStep([step("bash", false), step("web_search", null, { arguments: { query: "x" } })])).toMatch(/…$/);
    expect(currentStep([step("bash", false)])).toBeNull();
  });
});

describe("run prompts of the home conversation", () => {
  const entry = (role: string, run_id: string | null, content = "", custom_type: string | null = null) =>
    ({ role, run_id, content, custom_type }) as never;

  it("give each run the user message or helper result before it, once", () => {
    const prompts = runPrompts([
      entry("user", null, "Book a table"),
      entry("assistant", "r1"),
      entry("assistant", "r1"),
      entry("custom", null, "", "job-result"),
      entry("assistant", "r2"),
      entry("assistant", "r3"),
    ]);
    expect(Object.fromEntries(prompts)).toEqual({
      r1: { kind: "text", text: "Book a table" },
      r2: { kind: "helper-result" },
    });
  });
});
