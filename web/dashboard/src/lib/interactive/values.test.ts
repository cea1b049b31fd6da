import { describe, expect, it } from "vitest";
import { loanDocument } from "./fixtures.support";
import { parseInteractiveSpec } from "./parse-spec";
import { initialValues, validateValues } from "./values";

const spec = parseInteractiveSpec(loanDocument());

describe("saved values", () => {
  it("starts from each input's own value", () => {
    expect(initialValues(spec)).toEqual({ amount: 1200, months: 12, insured: false, note: "" });
  });

  it("takes saved values, keeps the initial value of an input they omit and drops unknown ones", () => {
    expect(validateValues(spec, { amount: 500, months: 24, insured: true, stale: 3 })).toEqual({
      amount: 500,
      months: 24,
      insured: true,
      note: "",
    });
  });

  it.each<[string, unknown, string]>([
    ["a number outside its range", { amount: 100001 }, "values.amount: expected a number within the input range"],
    ["a number as text", { amount: "5" }, "values.amount: expected a number within the input range"],
    ["an option not offered", { months: 36 }, "values.months: expected an offered option value"],
    ["a toggle as a number", { insured: 1 }, "values.insured: expected a boolean"],
    ["a text too long", { note: "x".repeat(4001) }, "values.note: expected text up to 4000 characters"],
    ["values that are not an object", [], "values: expected an object"],
  ])("refuses %s", (_name, saved, message) => {
    expect(() => validateValues(spec, saved)).toThrow(message);
  });
});
