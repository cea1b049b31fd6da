import { describe, expect, it } from "vitest";
import { labelSegments } from "./inline-code";
import { errorLine, previewLine, problemsOf, shownResult, stepResult } from "./step-results";

describe("step results", () => {
  it.each([
    { name: "web_search", text: "Found 3 results", result: "Found 3 results" },
    { name: "web_search", text: "  \n ", result: undefined },
    { name: "web_search", text: null, result: undefined },
    { name: "write", text: "Wrote 20 bytes", result: undefined },
    { name: "update_plan", text: "ok", result: undefined },
    { name: "list_jobs", text: "No scheduled tasks.", result: undefined },
    {
      name: "list_jobs",
      text: "Tasks:\n- Standup\n- Review\n  at 9:00\n- Backup\nTotal: 3\n- Not counted",
      result: "3 scheduled tasks",
    },
    { name: "list_ideas", text: "- one idea", result: "1 idea" },
    { name: "list_helpers", text: "-no space\n-\tHelper A\n", result: "1 helper" },
    { name: "list_goals", text: "- Run\n- Read", result: "2 goals" },
  ])("$name: $text", ({ name, text, result }) => {
    expect(stepResult(name, text)).toBe(result);
  });

  it("cuts a full result to 4000 characters", () => {
    expect(shownResult("x".repeat(4000))).toHaveLength(4000);
    const long = shownResult(`${"x".repeat(3998)}  tail`);
    expect(long).toBe(`${"x".repeat(3998)}…`);
  });
});

describe("preview lines", () => {
  it.each([
    { text: "\n\n  <b>Hello</b> world  \nsecond", line: "Hello world" },
    { text: "Saved as 3f2a9c0de1 in drafts", line: "Saved as in drafts" },
    { text: "| Name | Price |\n|---|---|", line: "Name · Price" },
    { text: "a || b |:--:| c", line: "a · b · c" },
    { text: "Done , really : yes ; ok .", line: "Done, really: yes; ok." },
    { text: "<div></div>\n  \n", line: undefined },
    { text: "deadbeefcafe", line: undefined },
    { text: "x < y and y > z", line: "x < y and y > z" },
  ])("$text", ({ text, line }) => {
    expect(previewLine(text)).toBe(line);
  });

  it.each([
    { text: "[ERROR]  Permission denied. Try `sudo`.", line: "Permission denied." },
    { text: "Timeout after 30s! Retrying", line: "Timeout after 30s!" },
    { text: "`npm` not found", line: "npm not found" },
    { text: "[error]", line: undefined },
  ])("error line of $text", ({ text, line }) => {
    expect(errorLine(text)).toBe(line);
  });

  it("counts identical error lines, most frequent first", () => {
    expect(
      problemsOf(["Not found. Details", "Timed out", "[error] Not found. Other", null, "Timed out", "Not found."]),
    ).toEqual([
      { text: "Not found.", count: 3 },
      { text: "Timed out", count: 2 },
    ]);
  });
});

describe("inline code in labels", () => {
  it.each([
    {
      label: "Ran `ls -la` twice",
      segments: [
        { text: "Ran ", code: false },
        { text: "ls -la", code: true },
        { text: " twice", code: false },
      ],
    },
    {
      label: "`a``b`",
      segments: [
        { text: "a", code: true },
        { text: "b", code: true },
      ],
    },
    { label: "Ran `echo", segments: [{ text: "Ran `echo", code: false }] },
    { label: "", segments: [] },
  ])("$label", ({ label, segments }) => {
    expect(labelSegments(label)).toEqual(segments);
  });
});
