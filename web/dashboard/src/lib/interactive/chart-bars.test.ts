import { describe, expect, it } from "vitest";
import { chartBars } from "./chart-bars";

describe("chartBars", () => {
  it.each([
    [
      "values under one against one",
      [0.5, 0],
      [
        { start: 0, width: 0.5 },
        { start: 0, width: 0 },
      ],
    ],
    [
      "non-negative values across the full width",
      [5, 10],
      [
        { start: 0, width: 0.5 },
        { start: 0, width: 1 },
      ],
    ],
    [
      "a negative value from the centre",
      [-5, 10],
      [
        { start: 0.25, width: 0.25 },
        { start: 0.5, width: 0.5 },
      ],
    ],
  ])("draws %s", (_name, values, bars) => {
    expect(chartBars(values)).toEqual(bars);
  });
});
