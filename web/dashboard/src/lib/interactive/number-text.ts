import { t } from "@lumaro/localization";
import { format } from "./format-number";
import { isAllowedNumber } from "./validation";
import { withinRange } from "./values";

export type NumberText =
  { readonly ok: true; readonly value: number } | { readonly ok: false; readonly message: string };

const DECIMAL = /^[-+]?(\d+\.?\d*|\.\d+)(e[-+]?\d+)?$/i;

/** What the field asks for when its text is refused, by the bounds it has. */
function hint(bounds: { readonly min?: number; readonly max?: number }, locale: string): string {
  const min = bounds.min === undefined ? undefined : format(bounds.min, undefined, locale);
  const max = bounds.max === undefined ? undefined : format(bounds.max, undefined, locale);
  if (min !== undefined && max !== undefined) return t("viewer.interactive.numberBetween", { min, max });
  if (min !== undefined) return t("viewer.interactive.numberAtLeast", { min });
  if (max !== undefined) return t("viewer.interactive.numberUpTo", { max });
  return t("viewer.interactive.number");
}

/** A number field's text read as its value, or the hint that says why it is refused. */
export function readNumberText(
  text: string,
  bounds: { readonly min?: number; readonly max?: number },
  locale: string,
): NumberText {
  const trimmed = text.trim();
  const value = DECIMAL.test(trimmed) ? Number(trimmed) : NaN;
  if (isAllowedNumber(value) && withinRange(bounds, value)) return { ok: true, value };
  return { ok: false, message: hint(bounds, locale) };
}
