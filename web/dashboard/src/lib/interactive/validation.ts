/**
 * The checks every part of an interactive document is made of. Each names the
 * path of the offending value and what was expected there.
 */

export class InteractiveValidationError extends Error {
  constructor(
    readonly path: string,
    readonly expected: string,
  ) {
    super(`${path}: expected ${expected}`);
    this.name = "InteractiveValidationError";
  }
}

export const NUMBER_LIMIT = 1e12;
export const LABEL_MAX = 160;
const IDENTIFIER = /^[A-Za-z][A-Za-z0-9_-]{0,63}$/;
const RESERVED_IDENTIFIERS = new Set(["constructor", "prototype", "__proto__"]);

export type Json = unknown;
export type Members = Readonly<Record<string, Json>>;

export function fail(path: string, expected: string): never {
  throw new InteractiveValidationError(path, expected);
}

export function member(path: string, name: string): string {
  return `${path}.${name}`;
}

export function item(path: string, index: number): string {
  return `${path}[${index}]`;
}

function isRecord(value: Json): value is Members {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** An object holding only the allowed members. */
export function object(value: Json, path: string, allowed: readonly string[]): Members {
  if (!isRecord(value)) fail(path, "an object");
  for (const name of Object.keys(value)) {
    if (!allowed.includes(name)) fail(member(path, name), "a supported field");
  }
  return value;
}

export function characters(text: string): number {
  let count = 0;
  for (const _ of text) count++;
  return count;
}

/** Text of 1 to max characters, not only white space; or, when empty is allowed, up to max of any kind. */
export function text(value: Json, path: string, max = LABEL_MAX, allowEmpty = false): string {
  const expected = allowEmpty ? `text up to ${max} characters` : `text between 1 and ${max} characters`;
  if (typeof value !== "string") fail(path, expected);
  const length = characters(value);
  if (length > max || (!allowEmpty && value.trim() === "")) fail(path, expected);
  return value;
}

export function optionalText(value: Json, path: string, max: number): string | undefined {
  return value === undefined ? undefined : text(value, path, max);
}

export function isAllowedNumber(value: Json): value is number {
  return typeof value === "number" && Number.isFinite(value) && Math.abs(value) <= NUMBER_LIMIT;
}

export function number(value: Json, path: string): number {
  if (!isAllowedNumber(value)) fail(path, "a finite number between -1e12 and 1e12");
  return value;
}

export function array(value: Json, path: string, min: number, max: number): readonly Json[] {
  if (!Array.isArray(value) || value.length < min || value.length > max) {
    fail(path, `an array with ${min} to ${max} items`);
  }
  return value;
}

export function identifier(value: Json, path: string): string {
  if (typeof value !== "string" || !IDENTIFIER.test(value) || RESERVED_IDENTIFIERS.has(value)) {
    fail(path, "a letter followed by letters, numbers, underscores or hyphens");
  }
  return value;
}

/** Copies the members that are present, leaving absent optional ones out. */
export function present<T extends object>(record: T): T {
  return Object.fromEntries(Object.entries(record).filter(([, value]) => value !== undefined)) as T;
}
