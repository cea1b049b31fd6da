import { describe, expect, it } from "vitest";
import type { Goal, GoalSuggestion } from "@lumaro/client";
import { goal as fixture } from "./fixtures.support";
import { categoryOf, goalSuggestions, shownCategory, startGoalText } from "./categories";
import { editableSteps, planProgress, planSteps, togglePlanStep, writePlan } from "./plan";
import { goalDetailLine, goalStanding } from "./standing";

describe("plan steps", () => {
  it("reads numbered, starred and boxed items and ignores other lines", () => {
    expect(planSteps("1) [X] Book the venue\nsome words\n* Send invites")).toEqual([
      { text: "Book the venue", done: true },
      { text: "Send invites", done: false },
    ]);
    expect(planSteps(null)).toEqual([]);
    expect(planProgress(planSteps("- [x] a\n- [ ] b\n- c"))).toEqual({
      done: 1,
      total: 3,
      next: { text: "b", done: false },
    });
  });

  it("writes boxed lines without the blank steps, and no plan for none", () => {
    expect(
      writePlan([
        { text: " Run ", done: true },
        { text: "  ", done: false },
        { text: "Rest", done: false },
      ]),
    ).toBe("- [x] Run\n- [ ] Rest");
    expect(writePlan([{ text: " ", done: false }])).toBeNull();
  });

  it.each([
    {
      name: "keeps headings and notes, flipping one box",
      plan: "## Week 1\n- [ ] Run 5k\nNote: stretch\n- [ ] Run 10k",
      index: 0,
      after: "## Week 1\n- [x] Run 5k\nNote: stretch\n- [ ] Run 10k",
    },
    { name: "unticks a capital X", plan: "1) [X] One\n2) [ ] Two", index: 0, after: "1) [ ] One\n2) [ ] Two" },
    {
      name: "gives a box to a step without one",
      plan: "Intro\n* One\n* Two",
      index: 1,
      after: "Intro\n* One\n* [x] Two",
    },
    {
      name: "keeps links and indentation",
      plan: "See [guide](https://x.example)\n  - [ ] Read it",
      index: 0,
      after: "See [guide](https://x.example)\n  - [x] Read it",
    },
  ])("ticking a step $name", ({ plan, index, after }) => {
    expect(togglePlanStep(plan, index)).toBe(after);
  });

  it("offers every line of a plan without steps for editing", () => {
    expect(editableSteps("Get fit\n\n  then rest ")).toEqual([
      { text: "Get fit", done: false },
      { text: "then rest", done: false },
    ]);
    expect(editableSteps("- [x] a\nnote")).toEqual([{ text: "a", done: true }]);
  });
});

describe("categories", () => {
  it.each([
    { text: " HEALTH ", id: "health" },
    { text: "something else", id: "other" },
    { text: "Other", id: "other" },
    { text: "pets", id: null },
    { text: null, id: null },
  ])("$text is $id", ({ text, id }) => {
    expect(categoryOf(text)?.id ?? null).toBe(id);
  });

  it("puts the personal suggestions of the category first, five at most", () => {
    const personal: GoalSuggestion[] = [
      { id: "p1", category: "money", title: "Mine", detail: "Because" },
      { id: "p2", category: "health", title: "Other kind", detail: null },
    ];
    const shown = goalSuggestions("money", personal);
    expect(shown).toHaveLength(5);
    expect(shown[0]).toEqual({ id: "p1", title: "Mine", detail: "Because", personal: true });
    expect(goalSuggestions("other", [])).toHaveLength(3);
    expect(shownCategory(null, personal)).toBe("money");
    expect(shownCategory("travel", personal)).toBe("travel");
    expect(shownCategory(null, [])).toBe("health");
  });

  it("starts a goal with its category's name", () => {
    expect(startGoalText("Run a 5k", "health")).toBe("I want to set a goal (Health): Run a 5k");
    expect(startGoalText("Bake bread", "other")).toBe("I want to set a goal (Other): Bake bread");
  });
});

describe("a goal's standing", () => {
  const goal = (fields: Partial<Goal> = {}) =>
    fixture("g1", { chat_id: "chat-g", title: "Run", plan: "- [x] Buy shoes\n- [ ] Run 5k", ...fields });
  const pending = [{ status: "pending", chat_id: "chat-g" }] as const;

  it.each([
    { approvals: pending, paused: false, status: "active", chip: "needs_you" },
    { approvals: pending, paused: true, status: "active", chip: "paused" },
    { approvals: [{ status: "approved", chat_id: "chat-g" }], paused: false, status: "active", chip: "on_track" },
    { approvals: [{ status: "pending", chat_id: "other" }], paused: false, status: "active", chip: "on_track" },
    { approvals: pending, paused: true, status: "done", chip: null },
  ] as const)("chip $chip", ({ approvals, paused, status, chip }) => {
    expect(goalStanding(goal({ status }), approvals, [], paused).chip).toBe(chip);
  });

  it("takes the earliest time among the enabled jobs of the goal's chat", () => {
    const jobs = [
      { enabled: false, chat_id: "chat-g", next_run_at: "2026-03-05T08:00:00Z" },
      { enabled: true, chat_id: "chat-g", next_run_at: "2026-03-07T08:00:00Z" },
      { enabled: true, chat_id: "chat-x", next_run_at: "2026-03-06T08:00:00Z" },
      { enabled: true, chat_id: "chat-g", next_run_at: null },
    ];
    const standing = goalStanding(goal(), [], jobs, false);
    expect(standing.nextAt).toBe("2026-03-07T08:00:00Z");
    expect(standing.progress).toEqual({ done: 1, total: 2 });
  });

  it.each([
    { fields: { status: "done", completed_at: null }, nextAt: null, line: "Done" },
    { fields: { plan: null, detail: "Keep going" }, nextAt: null, line: "Keep going" },
    { fields: {}, nextAt: null, line: "Up next, Run 5k" },
    { fields: {}, nextAt: "2026-03-04T12:00:00", line: "Up next on Wednesday, Run 5k" },
  ] as const)("reads $line", ({ fields, nextAt, line }) => {
    const shown = goal(fields);
    const standing = { ...goalStanding(shown, [], [], false), nextAt };
    expect(goalDetailLine(shown, standing)).toBe(line);
  });
});
