import { MAX_TEXT_VALUE } from "./parse-inputs";
import type { InteractiveInput, InteractiveSpec, InteractiveValues } from "./types";
import { fail, isAllowedNumber, member, object, text } from "./validation";

export function initialValues(spec: InteractiveSpec): InteractiveValues {
  return Object.fromEntries(spec.inputs.map((input) => [input.id, input.value]));
}

/** Whether a number lies within a number input's bounds. */
export function withinRange(input: { readonly min?: number; readonly max?: number }, value: number): boolean {
  return (input.min === undefined || value >= input.min) && (input.max === undefined || value <= input.max);
}

function savedValue(input: InteractiveInput, value: unknown, path: string): number | boolean | string {
  switch (input.kind) {
    case "number":
      if (!isAllowedNumber(value) || !withinRange(input, value)) fail(path, "a number within the input range");
      return value;
    case "select":
      if (!input.options.some((option) => option.value === value)) fail(path, "an offered option value");
      return value as number;
    case "toggle":
      if (typeof value !== "boolean") fail(path, "a boolean");
      return value;
    case "text":
      return text(value, path, MAX_TEXT_VALUE, true);
  }
}

/**
 * Saved values checked against the document. An input the saved values do not
 * mention keeps its initial value; values of unknown inputs are dropped.
 */
export function validateValues(spec: InteractiveSpec, value: unknown): InteractiveValues {
  const saved = object(value, "values", Object.keys(value ?? {}));
  return Object.fromEntries(
    spec.inputs.map((input) => [
      input.id,
      Object.hasOwn(saved, input.id) ? savedValue(input, saved[input.id], member("values", input.id)) : input.value,
    ]),
  );
}
