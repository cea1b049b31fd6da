import { localization } from "@lumaro/localization";
import { afterEach, describe, expect, it } from "vitest";
import { planProgress, planStepStatus, planSteps, planSummary } from "./plan";
import { formatConversationDate, formatElapsed, formatRelativeTime } from "./time-texts";

afterEach(() => localization.setLocale("en"));

const NOW = new Date("2026-03-10T12:00:00").getTime();
const ago = (ms: number) => new Date(NOW - ms).toISOString();

describe("time texts", () => {
  it.each([
    { at: ago(59_000), text: "just now" },
    { at: ago(-5_000), text: "just now" },
    { at: ago(60_000), text: "1 minute ago" },
    { at: ago(59 * 60_000), text: "59 minutes ago" },
    { at: ago(3 * 3_600_000), text: "3 hours ago" },
    { at: ago(25 * 3_600_000), text: "yesterday" },
    { at: ago(6 * 86_400_000), text: "6 days ago" },
    { at: ago(8 * 86_400_000), text: "Mar 2" },
    { at: "not a time", text: "" },
  ])("$at is $text", ({ at, text }) => {
    expect(formatRelativeTime(at, NOW)).toBe(text);
  });

  it("dates a conversation with its time, and reads nothing into an unreadable one", () => {
    expect(formatConversationDate("2026-03-05T09:05:00")).toMatch(/^Mar 5 9:05\sAM$/u);
    expect(formatConversationDate("")).toBe("");
  });

  it.each([
    [-500, "0s"],
    [59_999, "59s"],
    [61_000, "1m 1s"],
    [3_599_000, "59m 59s"],
    [3_660_000, "1h 1m"],
  ])("%d ms elapsed is %s", (ms, text) => {
    expect(formatElapsed(ms)).toBe(text);
  });

  it("speaks Spanish", () => {
    localization.setLocale("es");
    expect(formatRelativeTime(ago(25 * 3_600_000), NOW)).toBe("ayer");
    expect(formatElapsed(61_000)).toBe("1 min 1 s");
  });
});

describe("plan", () => {
  it.each([
    {
      input: {
        steps: [
          { title: "A", status: "done" },
          { title: "B" },
          { status: "done" },
          { title: "C", status: "in_progress" },
          { title: "D", status: "later" },
        ],
      },
      steps: ["A", "C"],
    },
    { input: { steps: [{ title: "B" }] }, steps: null },
    { input: { steps: "A, B" }, steps: null },
    { input: "not an object", steps: null },
  ])("steps of $input", ({ input, steps }) => {
    expect(planSteps(input)?.map((step) => step.title) ?? null).toEqual(steps);
  });

  it("shows its progress", () => {
    const steps = planSteps({
      steps: [
        { title: "A", status: "done" },
        { title: "B", status: "pending" },
        { title: "C", status: "in_progress" },
      ],
    })!;
    expect(planProgress(steps)).toEqual({ done: 1, total: 3, text: "1 of 3 done" });
    expect(planSummary(steps)).toBe("Plan · 1 of 3 done");
    expect(steps.map((step) => planStepStatus(step.status))).toEqual(["Done: ", "Not started: ", "In progress: "]);
  });
});
