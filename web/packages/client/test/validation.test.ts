// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  WireError,
  absent,
  array,
  authProof,
  boolean,
  calendarDate,
  count,
  enumeration,
  httpUrl,
  identifier,
  json,
  jsonObject,
  nullable,
  number,
  object,
  offsetPage,
  optional,
  text,
  timestamp,
  type Schema,
} from "../src/index";

function failure(schema: Schema<unknown>, value: unknown): { path: string; message: string } {
  try {
    schema(value);
  } catch (error) {
    expect(error).toBeInstanceOf(WireError);
    const wireError = error as WireError;
    expect(wireError.name).toBe("WireError");
    return { path: wireError.path, message: wireError.message };
  }
  throw new Error("expected the schema to fail");
}

class Instance {
  a = 1;
}

const cyclic: Record<string, unknown> = { a: [] };
(cyclic.a as unknown[]).push(cyclic);

describe("primitives", () => {
  const rejected: Array<[string, Schema<unknown>, unknown, string, string?]> = [
    ["text of a number", text, 1, "string"],
    ["identifier of an empty string", identifier, "", "nonempty string"],
    ["boolean of a string", boolean, "true", "boolean"],
    ["integer of a fraction", number(0, 10, true), 1.5, "integer between 0 and 10"],
    ["number above its maximum", number(0, 2), 2.01, "number between 0 and 2"],
    ["number of NaN", number(), Number.NaN, "number between -Infinity and Infinity"],
    ["count below zero", count, -1, "integer between 0 and Infinity"],
    ["timestamp of a bare date", timestamp, "2026-03-01", "ISO datetime"],
    ["timestamp with an impossible hour", timestamp, "2026-03-01T25:00:00Z", "ISO datetime"],
    ["httpUrl of garbage", httpUrl, "not a url", "HTTP URL"],
    ["httpUrl of another scheme", httpUrl, "ftp://example.com", "HTTP URL"],
    ["httpUrl with credentials", httpUrl, "https://user:pw@example.com", "HTTP URL without credentials"],
    ["calendar date of February 30th", calendarDate, "2026-02-30", "ISO calendar date"],
    ["calendar date with a time", calendarDate, "2026-02-03T00:00:00Z", "ISO calendar date"],
    ["JSON with a cycle", json, cyclic, "acyclic JSON value", "$.a[0]"],
    ["JSON with undefined", json, [undefined], "acyclic JSON value", "$[0]"],
    ["JSON with Infinity", json, { a: Infinity }, "number between -Infinity and Infinity", "$.a"],
    ["JSON with a class instance", json, { a: new Instance() }, "JSON object", "$.a"],
    ["JSON object of an array", jsonObject, [], "object"],
    ["proof with a plus sign", authProof(), `${"a".repeat(42)}+`, "URL-safe authentication proof"],
    ["proof too short", authProof(43, 43), "a".repeat(42), "URL-safe authentication proof"],
  ];
  it.each(rejected)("rejects %s", (_, schema, value, expectation, path = "$") => {
    expect(failure(schema, value).message).toBe(`Invalid platform payload at ${path}: expected ${expectation}`);
  });

  const accepted: Array<[string, Schema<unknown>, unknown]> = [
    ["a zoned timestamp", timestamp, "2026-03-01T10:00:00Z"],
    ["an offset timestamp", timestamp, "2026-03-01T10:00:00.123+02:00"],
    ["a leap day", calendarDate, "2028-02-29"],
    ["an http URL", httpUrl, "http://127.0.0.1:8080/x?y=1"],
    ["a 128-character proof", authProof(), "-_".repeat(64)],
    ["an empty text", text, ""],
  ];
  it.each(accepted)("accepts %s", (_, schema, value) => {
    expect(schema(value)).toBe(value);
  });

  it("copies JSON member by member, including null-prototype objects", () => {
    const source = Object.assign(Object.create(null) as object, { a: [1, "x", null, { b: true }] });
    const copy = json(source);
    expect(copy).toEqual({ a: [1, "x", null, { b: true }] });
    expect(copy).not.toBe(source);
  });

  it("accepts the same object twice when it is shared but not cyclic", () => {
    const shared = { x: 1 };
    expect(json([shared, shared])).toEqual([{ x: 1 }, { x: 1 }]);
  });
});

describe("object and modifiers", () => {
  const record = object({
    id: identifier,
    note: nullable(text),
    extra: optional(text),
    gone: absent(text),
    tags: array(enumeration("a", "b")),
  });

  it("keeps listed members, drops unknown ones and leaves optional ones absent", () => {
    const result = record({ id: "x", note: null, gone: null, tags: ["a"], unknown: 1 });
    expect(result).toEqual({ id: "x", note: null, tags: ["a"] });
    expect(Object.keys(result)).toEqual(["id", "note", "tags"]);
  });

  const rejected: Array<[string, unknown, string, string]> = [
    ["null", null, "$", "object"],
    ["an array", [], "$", "object"],
    ["a class instance", new Instance(), "$", "JSON object"],
    ["a missing required member", { note: null, tags: [] }, "$.id", "nonempty string"],
    ["a missing nullable member", { id: "x", tags: [] }, "$.note", "string"],
    ["an optional member that is null", { id: "x", note: null, extra: null, tags: [] }, "$.extra", "string"],
    ["a bad array element", { id: "x", note: null, tags: ["a", "c"] }, "$.tags[1]", "a | b"],
    ["a non-array", { id: "x", note: null, tags: "a" }, "$.tags", "array"],
  ];
  it.each(rejected)("rejects %s with its path", (_, value, path, expectation) => {
    expect(failure(record, value)).toEqual({
      path,
      message: `Invalid platform payload at ${path}: expected ${expectation}`,
    });
  });

  it("names nested paths in offset pages", () => {
    const pages = offsetPage(object({ id: identifier }));
    expect(failure(pages, { items: [{ id: "a" }, {}], limit: 1, offset: 0, total: 2 }).path).toBe("$.items[1].id");
    expect(failure(pages, { items: [], limit: 1, offset: -1, total: 0 }).path).toBe("$.offset");
  });
});
