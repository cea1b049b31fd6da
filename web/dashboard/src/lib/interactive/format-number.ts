import { InteractiveCalculationError } from "./evaluate";
import type { NumberFormat } from "./types";

function options(format: NumberFormat | undefined): Intl.NumberFormatOptions {
  if (format === undefined) return { style: "decimal" };
  const style = format.style === "number" ? "decimal" : format.style;
  const base: Intl.NumberFormatOptions = { style, ...(format.currency !== undefined && { currency: format.currency }) };
  const digits = format.maximumFractionDigits;
  if (digits === undefined) return base;
  // A currency's own minimum (two for most) must not exceed the maximum asked for.
  const minimum = new Intl.NumberFormat("en", base).resolvedOptions().minimumFractionDigits ?? 0;
  return { ...base, minimumFractionDigits: Math.min(minimum, digits), maximumFractionDigits: digits };
}

/** A number as the user's locale writes it: a decimal, an amount in a currency, or a percentage (0.25 is 25%). */
export function format(value: number, numberFormat: NumberFormat | undefined, locale: string): string {
  if (!Number.isFinite(value)) throw new InteractiveCalculationError("Cannot format an invalid number.");
  return new Intl.NumberFormat(locale, options(numberFormat)).format(value);
}
