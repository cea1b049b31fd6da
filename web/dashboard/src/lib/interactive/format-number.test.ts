import { describe, expect, it } from "vitest";
import { InteractiveCalculationError } from "./evaluate";
import { format } from "./format-number";
import type { NumberFormat } from "./types";

describe("format", () => {
  it.each<[number, NumberFormat | undefined, string, string]>([
    [1234.5, undefined, "en", "1,234.5"],
    [1234.5, undefined, "es", "1234,5"],
    [0.25, { style: "percent" }, "en", "25%"],
    [100, { style: "currency", currency: "USD" }, "en", "$100.00"],
    [99.5, { style: "currency", currency: "USD", maximumFractionDigits: 0 }, "en", "$100"],
    [1 / 3, { style: "number", maximumFractionDigits: 2 }, "en", "0.33"],
    [12.5, { style: "currency", currency: "EUR", maximumFractionDigits: 1 }, "es", "12,5 €"],
  ])("writes %d with %j in %s as %s", (value, numberFormat, locale, expected) => {
    expect(format(value, numberFormat, locale).replace(/\u00a0/g, " ")).toBe(expected);
  });

  it("refuses a number that is not finite", () => {
    expect(() => format(NaN, undefined, "en")).toThrow(
      new InteractiveCalculationError("Cannot format an invalid number."),
    );
  });
});
