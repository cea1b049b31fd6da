import { describe, expect, it } from "vitest";
import { readNumberText } from "./number-text";

describe("readNumberText", () => {
  it.each<[string, { min?: number; max?: number }, ReturnType<typeof readNumberText>]>([
    ["42", { min: 0, max: 100 }, { ok: true, value: 42 }],
    [" -1.5 ", {}, { ok: true, value: -1.5 }],
    ["1e3", {}, { ok: true, value: 1000 }],
    ["1e13", {}, { ok: false, message: "Enter a number." }],
    ["", { min: 0, max: 100 }, { ok: false, message: "Enter a number from 0 to 100." }],
    ["0x10", { min: 0 }, { ok: false, message: "Enter a number of at least 0." }],
    ["101", { max: 100 }, { ok: false, message: "Enter a number up to 100." }],
    ["Infinity", {}, { ok: false, message: "Enter a number." }],
  ])("reads %j within %j", (text, bounds, expected) => {
    expect(readNumberText(text, bounds, "en")).toEqual(expected);
  });
});
