import { describe, expect, it } from "vitest";
import { MessageFormatter, checkTemplate, type MessageValues } from "../src/index";

const FILES = "{count, plural, one {# file} other {# files}}";
const REPEATED = "{count, plural, =2 {{step} twice} other {{step} # times}}";
const NESTED =
  "{chats, plural, one {# chat {files, plural, one {with # file} other {with # files}}} other {# chats {files, plural, one {with # file} other {with # files}}}}";

type Row = readonly [template: string, values: MessageValues, english: string, spanish: string];

const rows: Record<string, readonly Row[]> = {
  placeholders: [
    ["Message {name}", { name: "Ada" }, "Message Ada", "Message Ada"],
    ["{ name } and {name}", { name: "Ada" }, "Ada and Ada", "Ada and Ada"],
    ["{n} items", { n: 1234567.5 }, "1,234,567.5 items", "1.234.567,5 items"],
    ["{n} items", { n: 1234 }, "1,234 items", "1234 items"],
    ["{n}", { n: "1234" }, "1234", "1234"],
    ["It's {name}'s", { name: "Ada" }, "It's Ada's", "It's Ada's"],
    ["Item #{n}", { n: 5 }, "Item #5", "Item #5"],
  ],
  "missing values": [
    ["Message {name}", {}, "Message {name}", "Message {name}"],
    ["Message { name }", { name: undefined }, "Message { name }", "Message { name }"],
    ["{toString}", {}, "{toString}", "{toString}"],
    ["{count, plural, other {# left}}", {}, "{count, plural, other {# left}}", "{count, plural, other {# left}}"],
    ["{count, plural, other {# {what}}}", { count: 3 }, "3 {what}", "3 {what}"],
  ],
  plurals: [
    [FILES, { count: 1 }, "1 file", "1 file"],
    [FILES, { count: 0 }, "0 files", "0 files"],
    [FILES, { count: 1234 }, "1,234 files", "1234 files"],
    [FILES, { count: 12345 }, "12,345 files", "12.345 files"],
    // Spanish puts a million in "many"; without that branch "other" is used.
    [FILES, { count: 1_000_000 }, "1,000,000 files", "1.000.000 files"],
    ["{n, plural, many {# many} other {# other}}", { n: 1_000_000 }, "1,000,000 other", "1.000.000 many"],
    [REPEATED, { count: 2, step: "Searched" }, "Searched twice", "Searched twice"],
    [REPEATED, { count: 3, step: "Searched" }, "Searched 3 times", "Searched 3 times"],
    ["{n, plural, one {one} =1 {exactly one} other {#}}", { n: 1 }, "exactly one", "exactly one"],
    // A "#" that comes in through a value is not the count.
    [REPEATED, { count: 3, step: "Wrote C#" }, "Wrote C# 3 times", "Wrote C# 3 times"],
    [NESTED, { chats: 1, files: 3 }, "1 chat with 3 files", "1 chat with 3 files"],
    [NESTED, { chats: 2000, files: 1 }, "2,000 chats with 1 file", "2000 chats with 1 file"],
    ["{ count ,  plural ,one{# x}other{# y} }", { count: 1 }, "1 x", "1 x"],
  ],
  "left as written": [
    [FILES, { count: "3" }, FILES, FILES],
    ["{n, plural, one {# file}}", { n: 5 }, "{n, plural, one {# file}}", "{n, plural, one {# file}}"],
    ["{n, select, a {A} other {B}}", { n: "a" }, "{n, select, a {A} other {B}}", "{n, select, a {A} other {B}}"],
    ["{n, number}", { n: 3 }, "{n, number}", "{n, number}"],
    ["{n, plural, one {x} stray}", { n: 1 }, "{n, plural, one {x} stray}", "{n, plural, one {x} stray}"],
    ["Hello {name", { name: "Ada" }, "Hello {name", "Hello {name"],
    ["{a} then {b {a} c", { a: "A" }, "A then {b {a} c", "A then {b {a} c"],
    ["a } b {a}", { a: "A" }, "a } b A", "a } b A"],
  ],
};

describe("message formatter", () => {
  const english = new MessageFormatter("en-US");
  const spanish = new MessageFormatter("es-ES");

  for (const [group, table] of Object.entries(rows)) {
    it.each(table)(`${group}: %s with %o`, (template, values, en, es) => {
      expect(english.format(template, values)).toBe(en);
      expect(spanish.format(template, values)).toBe(es);
    });
  }
});

describe("template check", () => {
  it.each([
    ["Plain text, with 'quotes' and #", []],
    [FILES, []],
    [NESTED, []],
    ["Hello {name", ['an unbalanced brace in "{name"']],
    ["a } b", ['a stray "}" in "a } b"']],
    ["{n, select, a {A} other {B}}", ['an argument type other than plural in "{n, select, a {A} other {B}}"']],
    ["{n, plural, one {x}}", ['a plural without "other" in "{n, plural, one {x}}"']],
    [
      "{n, plural, few {x} lots {y} other {z}}",
      ['the plural selector "lots" in "{n, plural, few {x} lots {y} other {z}}"'],
    ],
    ["{n, plural, other {x} other {y}}", ['a repeated plural selector in "{n, plural, other {x} other {y}}"']],
    ["{my name}", ['the value name "my name" in "{my name}"']],
    ["{n, plural, other {{x}}", ['an unbalanced brace in "{n, plural, other {{x}}"']],
    ["{n, plural, other {# {bad, plural, one {x}}}}", ['a plural without "other" in "{bad, plural, one {x}}"']],
  ])("%s", (template, problems) => {
    expect(checkTemplate(template).problems).toEqual(problems);
  });

  it("names every value a template reads, nested ones included", () => {
    expect(checkTemplate(NESTED).names).toEqual(["chats", "files"]);
    expect(checkTemplate(REPEATED).names).toEqual(["count", "step"]);
  });
});
