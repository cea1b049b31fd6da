import { localization } from "@lumaro/localization";
import { afterEach, describe, expect, it } from "vitest";
import { groupLine, summarizeSteps } from "./step-groups";
import { foldSteps, hasDetail, stepFailure, stepStatus, stepText, stepsOf, type Step, type StepContext } from "./steps";
import { reply, toolPart } from "./test-fixtures";
import { toolLabel } from "./tool-labels";

afterEach(() => localization.setLocale("en"));

function step(tool: string, phase: Step["phase"], extra: Partial<Step> = {}): Step {
  return { id: `${tool}-${phase}`, tool, label: toolLabel(tool, {}), phase, ...extra };
}

describe("steps from tool parts", () => {
  const read = { input: { path: "notes.md" } };
  it.each<{
    part: ReturnType<typeof toolPart>;
    outcomes?: Record<string, boolean | null>;
    context?: StepContext;
    want: Partial<Step>;
  }>([
    { part: toolPart("c", "read", "input-streaming", read), want: { phase: "running" } },
    { part: toolPart("c", "read", "input-available", read), want: { phase: "running" } },
    {
      part: toolPart("c", "read", "input-available", read),
      context: { pendingApproval: () => "ap1" },
      want: { phase: "waiting", approvalId: "ap1" },
    },
    {
      part: toolPart("c", "read", "approval-requested", { ...read, approval: { id: "ap2" } }),
      want: { phase: "waiting", approvalId: "ap2" },
    },
    {
      part: toolPart("c", "read", "approval-responded", { ...read, approval: { id: "a", approved: true } }),
      want: { phase: "running", note: "you approved" },
    },
    {
      part: toolPart("c", "read", "output-available", { ...read, output: "hello" }),
      want: { phase: "done", result: "hello" },
    },
    { part: toolPart("c", "write", "output-available", { output: "ok" }), want: { phase: "done", result: undefined } },
    {
      part: toolPart("c", "read", "output-available", { ...read, output: { n: 1 } }),
      want: { phase: "done", result: undefined },
    },
    {
      part: toolPart("c", "read", "output-error", { ...read, errorText: "No such file" }),
      want: { phase: "failed", result: "No such file" },
    },
    {
      part: toolPart("c", "read", "output-error", { ...read, errorText: " " }),
      want: { phase: "failed", result: undefined },
    },
    {
      part: toolPart("c", "read", "output-denied", { ...read, approval: { id: "a", approved: false } }),
      want: { phase: "skipped", note: "you denied" },
    },
    {
      part: toolPart("c", "read", "output-denied", {
        ...read,
        approval: { id: "a", approved: false, reason: "expired" },
      }),
      want: { phase: "skipped", note: "timed out" },
    },
    {
      part: toolPart("c", "read", "output-available", { ...read, output: "x" }),
      outcomes: { c: null },
      want: { phase: "unknown" },
    },
    {
      part: toolPart("c", "read", "output-error", { ...read, errorText: "x" }),
      outcomes: { c: true },
      want: { phase: "failed" },
    },
    {
      part: toolPart("c", "read", "input-available", read),
      context: { runStopped: true, runSettled: true },
      want: { phase: "stopped" },
    },
    { part: toolPart("c", "read", "input-available", read), context: { runSettled: true }, want: { phase: "unknown" } },
    {
      part: toolPart("c", "read", "output-available", { ...read, output: "x" }),
      context: { runStopped: true },
      want: { phase: "done" },
    },
  ])("$part.state of $part.toolName → $want.phase", ({ part, outcomes, context, want }) => {
    const [only] = stepsOf(
      reply("r", [{ type: "step-start" }, part], outcomes ? { toolOutcomes: outcomes } : {}),
      context,
    );
    const { result, ...rest } = want;
    expect(only).toMatchObject({ id: "c", tool: part.toolName, ...rest });
    if ("result" in want) expect(only?.result).toBe(result);
  });
});

describe("folding retries", () => {
  it("three failures then a success of one tool fold into one done step", () => {
    const steps = [
      step("bash", "failed", { result: "[error] Permission denied. Try again" }),
      step("bash", "failed", { result: "Timed out" }),
      step("bash", "failed", { result: "Permission denied." }),
      step("bash", "done", { note: "you approved" }),
    ];
    expect(foldSteps(steps)).toEqual([
      {
        ...steps[3],
        note: "took 4 tries · you approved",
        problems: [
          { text: "Permission denied.", count: 2 },
          { text: "Timed out", count: 1 },
        ],
      },
    ]);
  });

  it.each([
    {
      tools: [
        ["set_goal", "failed"],
        ["update_goal", "done"],
      ],
      folded: [["update_goal", "took 2 tries"]],
    },
    {
      tools: [
        ["read", "failed"],
        ["write", "done"],
      ],
      folded: [
        ["read", undefined],
        ["write", undefined],
      ],
    },
    {
      tools: [
        ["read", "done"],
        ["read", "done"],
      ],
      folded: [
        ["read", undefined],
        ["read", undefined],
      ],
    },
    {
      tools: [
        ["read", "failed"],
        ["read", "failed"],
      ],
      folded: [["read", "2 tries"]],
    },
    {
      tools: [
        ["read", "failed"],
        ["read", "done"],
        ["read", "failed"],
      ],
      folded: [
        ["read", "took 2 tries"],
        ["read", undefined],
      ],
    },
  ] as { tools: [string, Step["phase"]][]; folded: [string, string | undefined][] }[])(
    "$tools",
    ({ tools, folded }) => {
      const result = foldSteps(tools.map(([tool, phase]) => step(tool, phase, { result: "Nope" })));
      expect(result.map((s) => [s.tool, s.note])).toEqual(folded);
    },
  );

  it("lists every failed attempt as a problem when the last one failed too", () => {
    const [folded] = foldSteps([step("read", "failed", { result: "A" }), step("read", "failed", { result: "B" })]);
    expect(folded!.problems).toEqual([
      { text: "A", count: 1 },
      { text: "B", count: 1 },
    ]);
  });
});

describe("step texts", () => {
  const read = (phase: Step["phase"], extra: Partial<Step> = {}): Step => ({
    id: "c",
    tool: "read",
    label: toolLabel("read", { path: "notes.md" }),
    phase,
    ...extra,
  });
  it.each([
    { step: read("running"), text: "Reading notes.md", status: "Working" },
    { step: read("waiting"), text: "Reading notes.md", status: "Needs your OK" },
    { step: read("done"), text: "Read notes.md", status: undefined },
    { step: read("done", { note: "you approved" }), text: "Read notes.md", status: "you approved" },
    { step: read("failed", { note: "2 tries" }), text: "Couldn't read notes.md", status: "Didn't work · 2 tries" },
    { step: read("stopped"), text: "Stopped · read notes.md", status: "Stopped" },
    { step: read("skipped"), text: "Skipped · read notes.md", status: "Skipped" },
    { step: read("unknown"), text: "Result unavailable · read notes.md", status: "Result unavailable" },
    { step: step("update_plan", "failed"), text: "Updated the plan didn't work", status: "Didn't work" },
    { step: step("update_plan", "stopped"), text: "Stopped · Updating the plan", status: "Stopped" },
  ])("$step.tool $step.phase", ({ step: s, text, status }) => {
    expect(stepText(s)).toBe(text);
    expect(stepStatus(s)).toBe(status);
  });

  it.each([
    { step: read("done", { result: "one line" }), detail: false },
    { step: read("done", { result: "two\nlines" }), detail: true },
    { step: read("failed", { result: "one line" }), detail: true },
    { step: read("done", { problems: [{ text: "x", count: 1 }] }), detail: true },
    { step: read("done", { problems: [] }), detail: false },
  ])("detail of $step.phase with $step.result", ({ step: s, detail }) => {
    expect(hasDetail(s)).toBe(detail);
  });

  it.each([
    [
      { errorCode: "app_connection_inactive", app: "gmail" },
      { kind: "app-connection", app: "gmail" },
    ],
    [{ errorCode: "app_connection_inactive", app: " " }, null],
    [{ errorCode: "other", app: "gmail" }, null],
    [undefined, null],
  ])("failure of %o", (metadata, failure) => {
    expect(stepFailure(metadata)).toEqual(failure);
  });
});

describe("group lines", () => {
  const search = (phase: Step["phase"], query = "x") => ({
    ...step("web_search", phase),
    label: toolLabel("web_search", { query }),
  });
  it.each([
    { name: "one done step", steps: [search("done")], text: "Searched the web for 'x'", expandable: false },
    {
      name: "one noted failed step",
      steps: [{ ...search("failed"), note: "3 tries" }],
      text: "Couldn't search the web for 'x' · 3 tries",
      expandable: false,
    },
    {
      name: "a waiting step",
      steps: [search("done"), search("waiting", "y")],
      text: "Searching the web for 'y'",
      needsYou: true,
    },
    {
      name: "a running step",
      steps: [search("running", "a"), search("done")],
      text: "Searching the web for 'a'…",
      animated: true,
    },
    { name: "only stopped", steps: [search("stopped"), search("skipped")], text: "Stopped" },
    { name: "only skipped", steps: [search("skipped"), search("unknown")], text: "Skipped" },
    { name: "only unknown", steps: [search("unknown"), search("unknown")], text: "Result unavailable" },
    {
      name: "only failed",
      steps: [search("stopped"), search("failed"), step("update_plan", "failed")],
      text: "Tried to search the web, didn't work",
    },
    {
      name: "only failed without intent",
      steps: [step("update_plan", "failed"), search("failed")],
      text: "Tried to updated the plan, didn't work",
    },
    {
      name: "mixed",
      steps: [
        search("done", "a"),
        search("done", "b"),
        step("read", "done"),
        search("failed"),
        search("failed"),
        search("unknown"),
        search("stopped"),
      ],
      text: "Searched the web twice · read a file · stopped · result unavailable, 2 didn't work",
    },
  ])("$name", ({ steps, text, needsYou = false, animated = false, expandable = true }) => {
    expect(groupLine(steps)).toEqual({ text, needsYou, animated, expandable });
  });

  it.each([
    { tools: ["web_search"], specific: true, summary: "Searched the web for 'x'" },
    { tools: ["web_search"], specific: false, summary: "Searched the web" },
    {
      tools: ["web_search", "read", "web_search", "web_search"],
      specific: true,
      summary: "Searched the web 3 times · read a file",
    },
    {
      tools: ["web_search", "read", "bash", "write", "edit"],
      specific: false,
      summary: "Searched the web · read a file · ran a command · 2 more",
    },
  ])("summary of $tools", ({ tools, specific, summary }) => {
    expect(
      summarizeSteps(
        tools.map((tool) => toolLabel(tool, tool === "web_search" ? { query: "x" } : {})),
        specific,
      ),
    ).toBe(summary);
  });

  it("summarises in Spanish", () => {
    localization.setLocale("es");
    expect(summarizeSteps([toolLabel("read", {}), toolLabel("read", {})], false)).toBe("Leyó un archivo dos veces");
  });
});
