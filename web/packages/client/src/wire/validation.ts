/**
 * A small validation model for platform payloads. A schema is a plain
 * function: given a value and a path it returns a clean copy or throws a
 * `WireError` naming the path and what was expected.
 */

export class WireError extends Error {
  readonly path: string;
  readonly expectation: string;

  constructor(path: string, expectation: string) {
    super(`Invalid platform payload at ${path}: expected ${expectation}`);
    this.name = "WireError";
    this.path = path;
    this.expectation = expectation;
  }
}

export const ROOT_PATH = "$";

export type Schema<T> = (value: unknown, path?: string) => T;

/** A schema that allows its member to be missing; `object` leaves the member out. */
export type OptionalSchema<T> = Schema<T | undefined> & { readonly optional: true };

export type Infer<S> = S extends Schema<infer T> ? T : never;

type Simplify<T> = { [K in keyof T]: T[K] } & {};

export type ObjectOf<F extends Record<string, Schema<unknown>>> = Simplify<
  { readonly [K in keyof F as F[K] extends { optional: true } ? never : K]: Infer<F[K]> } & {
    readonly [K in keyof F as F[K] extends { optional: true } ? K : never]?: Exclude<Infer<F[K]>, undefined>;
  }
>;

export function memberPath(path: string, name: string): string {
  return `${path}.${name}`;
}

export function elementPath(path: string, index: number): string {
  return `${path}[${index}]`;
}

/**
 * True for objects made by JSON parsing or object literals: the ordinary
 * object prototype (of any realm) or no prototype at all.
 */
export function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (value === null || typeof value !== "object" || Array.isArray(value)) return false;
  const prototype: unknown = Object.getPrototypeOf(value);
  if (prototype === null) return true;
  return Object.getPrototypeOf(prototype) === null && Object.prototype.toString.call(value) === "[object Object]";
}

function requirePlainObject(value: unknown, path: string): Record<string, unknown> {
  if (value === null || typeof value !== "object" || Array.isArray(value)) {
    throw new WireError(path, "object");
  }
  if (!isPlainObject(value)) throw new WireError(path, "JSON object");
  return value;
}

export function object<F extends Record<string, Schema<unknown>>>(fields: F): Schema<ObjectOf<F>> {
  const entries = Object.entries(fields);
  return (value, path = ROOT_PATH) => {
    const source = requirePlainObject(value, path);
    const result: Record<string, unknown> = {};
    for (const [name, schema] of entries) {
      const member = Object.prototype.hasOwnProperty.call(source, name) ? source[name] : undefined;
      const clean = schema(member, memberPath(path, name));
      if (clean === undefined && (schema as { optional?: boolean }).optional) continue;
      result[name] = clean;
    }
    return result as ObjectOf<F>;
  };
}

/** Adds members to an object schema's fields (for records that extend another). */
export function extend<F extends Record<string, Schema<unknown>>, G extends Record<string, Schema<unknown>>>(
  base: F,
  more: G,
): F & G {
  return { ...base, ...more };
}

export function nullable<T>(schema: Schema<T>): Schema<T | null> {
  return (value, path = ROOT_PATH) => (value === null ? null : schema(value, path));
}

export function optional<T>(schema: Schema<T>): OptionalSchema<T> {
  const check = (value: unknown, path = ROOT_PATH) => (value === undefined ? undefined : schema(value, path));
  return Object.assign(check, { optional: true as const });
}

/** Undefined and null both become an absent member. */
export function absent<T>(schema: Schema<T>): OptionalSchema<Exclude<T, null>> {
  const check = (value: unknown, path = ROOT_PATH) =>
    value === undefined || value === null ? undefined : (schema(value, path) as Exclude<T, null>);
  return Object.assign(check, { optional: true as const });
}

export function array<T>(schema: Schema<T>): Schema<T[]> {
  return (value, path = ROOT_PATH) => {
    if (!Array.isArray(value)) throw new WireError(path, "array");
    return value.map((element, index) => schema(element, elementPath(path, index)));
  };
}

export function enumeration<const T extends readonly string[]>(
  ...options: T
): Schema<T[number]> & { readonly options: T } {
  const expectation = options.join(" | ");
  const check = (value: unknown, path = ROOT_PATH) => {
    if (typeof value !== "string" || !options.includes(value)) throw new WireError(path, expectation);
    return value as T[number];
  };
  return Object.assign(check, { options });
}

/** Runs further checks on a validated value; `check` throws `WireError` itself. */
export function refine<T, R = T>(schema: Schema<T>, check: (value: T, path: string) => R): Schema<R> {
  return (value, path = ROOT_PATH) => check(schema(value, path), path);
}

export function literal<const T extends string | number | boolean>(
  expected: T,
  expectation = JSON.stringify(expected),
): Schema<T> {
  return (value, path = ROOT_PATH) => {
    if (value !== expected) throw new WireError(path, expectation);
    return expected;
  };
}

// Primitives

export const text: Schema<string> = (value, path = ROOT_PATH) => {
  if (typeof value !== "string") throw new WireError(path, "string");
  return value;
};

export const identifier: Schema<string> = (value, path = ROOT_PATH) => {
  if (typeof value !== "string" || value.length === 0) throw new WireError(path, "nonempty string");
  return value;
};

export const boolean: Schema<boolean> = (value, path = ROOT_PATH) => {
  if (typeof value !== "boolean") throw new WireError(path, "boolean");
  return value;
};

export function number(min = -Infinity, max = Infinity, integer = false): Schema<number> {
  const expectation = `${integer ? "integer" : "number"} between ${min} and ${max}`;
  return (value, path = ROOT_PATH) => {
    if (
      typeof value !== "number" ||
      !Number.isFinite(value) ||
      value < min ||
      value > max ||
      (integer && !Number.isInteger(value))
    ) {
      throw new WireError(path, expectation);
    }
    return value;
  };
}

export function integer(min: number, max: number = Infinity): Schema<number> {
  return number(min, max, true);
}

export const count: Schema<number> = number(0, Infinity, true);

const TIMESTAMP_START = /^\d{4}-\d{2}-\d{2}T/;

export const timestamp: Schema<string> = (value, path = ROOT_PATH) => {
  if (typeof value !== "string" || !TIMESTAMP_START.test(value) || Number.isNaN(Date.parse(value))) {
    throw new WireError(path, "ISO datetime");
  }
  return value;
};

export const httpUrl: Schema<string> = (value, path = ROOT_PATH) => {
  if (typeof value !== "string" || value.length === 0) throw new WireError(path, "HTTP URL");
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    throw new WireError(path, "HTTP URL");
  }
  if (url.protocol !== "http:" && url.protocol !== "https:") throw new WireError(path, "HTTP URL");
  if (url.username !== "" || url.password !== "") throw new WireError(path, "HTTP URL without credentials");
  return value;
};

const CALENDAR_DATE = /^\d{4}-\d{2}-\d{2}$/;

export const calendarDate: Schema<string> = (value, path = ROOT_PATH) => {
  if (typeof value !== "string" || !CALENDAR_DATE.test(value)) throw new WireError(path, "ISO calendar date");
  const date = new Date(`${value}T00:00:00.000Z`);
  if (Number.isNaN(date.getTime()) || date.toISOString().slice(0, 10) !== value) {
    throw new WireError(path, "ISO calendar date");
  }
  return value;
};

export type JsonValue = null | string | boolean | number | JsonValue[] | { [key: string]: JsonValue };
export type JsonObject = { [key: string]: JsonValue };

const finiteNumber = number();

function copyJson(value: unknown, path: string, ancestors: Set<object>): JsonValue {
  if (value === null || typeof value === "string" || typeof value === "boolean") return value;
  if (typeof value === "number") return finiteNumber(value, path);
  if (typeof value !== "object") throw new WireError(path, "acyclic JSON value");
  if (ancestors.has(value)) throw new WireError(path, "acyclic JSON value");
  ancestors.add(value);
  try {
    if (Array.isArray(value)) {
      const copy: JsonValue[] = [];
      for (let index = 0; index < value.length; index += 1) {
        copy.push(copyJson(value[index], elementPath(path, index), ancestors));
      }
      return copy;
    }
    const source = requirePlainObject(value, path);
    const copy: JsonObject = {};
    for (const name of Object.keys(source)) {
      copy[name] = copyJson(source[name], memberPath(path, name), ancestors);
    }
    return copy;
  } finally {
    ancestors.delete(value);
  }
}

export const json: Schema<JsonValue> = (value, path = ROOT_PATH) => copyJson(value, path, new Set());

export const jsonObject: Schema<JsonObject> = (value, path = ROOT_PATH) => {
  requirePlainObject(value, path);
  return copyJson(value, path, new Set()) as JsonObject;
};

export interface OffsetPage<T> {
  readonly items: T[];
  readonly limit: number;
  readonly offset: number;
  readonly total: number;
}

export function offsetPage<T>(item: Schema<T>): Schema<OffsetPage<T>> {
  return object({ items: array(item), limit: count, offset: count, total: count });
}

const PROOF_CHARACTERS = /^[A-Za-z0-9_-]*$/;

/** A URL-safe authentication proof (PKCE verifier, challenge or state) of min..max characters. */
export function authProof(min = 43, max = 128): Schema<string> {
  return (value, path = ROOT_PATH) => {
    if (typeof value !== "string" || value.length < min || value.length > max || !PROOF_CHARACTERS.test(value)) {
      throw new WireError(path, "URL-safe authentication proof");
    }
    return value;
  };
}

/** A string of min..max characters (used for request inputs). */
export function boundedText(min: number, max: number): Schema<string> {
  const expectation = min > 0 ? `string of ${min} to ${max} characters` : `string of at most ${max} characters`;
  return (value, path = ROOT_PATH) => {
    if (typeof value !== "string" || value.length < min || value.length > max) throw new WireError(path, expectation);
    return value;
  };
}
