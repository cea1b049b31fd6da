import { describe, expect, it } from "vitest";
import { looksNumeric, parseCsv, parseCsvStart } from "./csv";

describe("parseCsv", () => {
  it.each([
    [
      "plain rows",
      "a,b\n1,2\n",
      [
        ["a", "b"],
        ["1", "2"],
      ],
    ],
    [
      "a last row without a line feed is kept",
      "a,b\n1,2",
      [
        ["a", "b"],
        ["1", "2"],
      ],
    ],
    [
      "carriage returns are ignored",
      "a,b\r\n1,2\r\n",
      [
        ["a", "b"],
        ["1", "2"],
      ],
    ],
    ["blank lines are dropped", "a\n\nb\n", [["a"], ["b"]]],
    ["empty cells stay", ",x,\n", [["", "x", ""]]],
    [
      "a quoted cell holds a comma, a line feed and a doubled quote",
      'n,"a, b\nsaid ""hi"""\n',
      [["n", 'a, b\nsaid "hi"']],
    ],
    ["nothing gives no rows", "", []],
  ])("%s", (_name, text, rows) => {
    expect(parseCsv(text)).toEqual(rows);
  });

  it("drops the possibly cut last row when only the start is read", () => {
    const text = "h1,h2\n1,2\n3,4444444\n";
    expect(parseCsvStart(text, 14)).toEqual([
      ["h1", "h2"],
      ["1", "2"],
    ]);
    expect(parseCsvStart(text, 100)).toEqual([
      ["h1", "h2"],
      ["1", "2"],
      ["3", "4444444"],
    ]);
  });
});

describe("looksNumeric", () => {
  it.each([
    ["1,234.50", true],
    ["-12", true],
    ["45%", true],
    ["12a", false],
    ["", false],
    ["-", false],
  ])("%s → %s", (cell, numeric) => {
    expect(looksNumeric(cell)).toBe(numeric);
  });
});
