/** Where a bar sits, as shares of the chart's full width. */
export interface BarGeometry {
  readonly start: number;
  readonly width: number;
}

/**
 * Bars scaled to the largest of 1 and the values' magnitudes. With only
 * non-negative values they grow from the left edge across the full width;
 * once any value is negative they grow left or right from a centre line,
 * across half the width.
 */
export function chartBars(values: readonly number[]): BarGeometry[] {
  const maximum = Math.max(1, ...values.map(Math.abs));
  if (values.every((value) => value >= 0)) return values.map((value) => ({ start: 0, width: value / maximum }));
  return values.map((value) => {
    const width = Math.abs(value) / maximum / 2;
    return { start: value < 0 ? 0.5 - width : 0.5, width };
  });
}
