import { describe, expect, it } from "vitest";
import { loanDocument } from "./fixtures.support";
import { parseInteractiveSpec } from "./parse-spec";

type Document = Record<string, any>;

/** The loan document changed by one edit. */
function edited(change: (document: Document) => void): Document {
  const document = loanDocument() as Document;
  change(document);
  return document;
}

function nested(levels: number): unknown {
  let value: unknown = 1;
  for (let level = 0; level < levels; level++) value = [value];
  return value;
}

describe("parseInteractiveSpec", () => {
  it("keeps a valid document, with only the members it lists", () => {
    const spec = parseInteractiveSpec(loanDocument());
    expect(spec.title).toBe("Loan calculator");
    expect(spec.inputs.map((input) => input.kind)).toEqual(["number", "select", "toggle", "text"]);
    expect(spec.blocks.map((block) => block.type)).toEqual([
      "text",
      "metrics",
      "chart",
      "table",
      "comparison",
      "checklist",
    ]);
    // an absent optional member is left out rather than kept as undefined
    expect(spec.blocks[4]).toEqual({
      type: "comparison",
      items: [expect.not.objectContaining({ description: undefined })],
    });
    expect(Object.keys((spec.blocks[4] as { readonly items: readonly object[] }).items[0]!)).toEqual([
      "title",
      "facts",
    ]);
  });

  it.each<[string, (document: Document) => void, string]>([
    ["a second version", (d) => (d.version = 2), "surface.version: expected 1"],
    ["a member the schema does not list", (d) => (d.theme = "dark"), "surface.theme: expected a supported field"],
    ["a blank title", (d) => (d.title = "   "), "surface.title: expected text between 1 and 160 characters"],
    [
      "a title too long",
      (d) => (d.title = "x".repeat(161)),
      "surface.title: expected text between 1 and 160 characters",
    ],
    ["no blocks", (d) => (d.blocks = []), "surface.blocks: expected an array with 1 to 32 items"],
    [
      "a select whose default is not offered",
      (d) => (d.inputs[1].value = 36),
      "surface.inputs[1].options: expected unique option values containing the default",
    ],
    [
      "two options with one value",
      (d) => (d.inputs[1].options[1].value = 12),
      "surface.inputs[1].options: expected unique option values containing the default",
    ],
    [
      "a default outside its range",
      (d) => (d.inputs[0].value = -1),
      "surface.inputs[0]: expected a default within an ordered numeric range",
    ],
    [
      "a range upside down",
      (d) => Object.assign(d.inputs[0], { min: 10, max: 5, value: 7 }),
      "surface.inputs[0]: expected a default within an ordered numeric range",
    ],
    ["a zero step", (d) => (d.inputs[0].step = 0), "surface.inputs[0].step: expected a positive number"],
    [
      "a number too large",
      (d) => (d.inputs[0].max = 1e13),
      "surface.inputs[0].max: expected a finite number between -1e12 and 1e12",
    ],
    [
      "an unknown input kind",
      (d) => (d.inputs[0].kind = "slider"),
      "surface.inputs[0].kind: expected number, select, toggle or text",
    ],
    [
      "an option on a number input",
      (d) => (d.inputs[0].options = []),
      "surface.inputs[0].options: expected a supported field",
    ],
    ["a toggle holding text", (d) => (d.inputs[2].value = "yes"), "surface.inputs[2].value: expected a boolean"],
    [
      "a text value too long",
      (d) => (d.inputs[3].value = "x".repeat(4001)),
      "surface.inputs[3].value: expected text up to 4000 characters",
    ],
    [
      "a repeated input id",
      (d) => (d.inputs[3].id = "amount"),
      "surface.inputs[3].id: expected unique input identifiers",
    ],
    [
      "an id naming the prototype",
      (d) => (d.inputs[3].id = "__proto__"),
      "surface.inputs[3].id: expected a letter followed by letters, numbers, underscores or hyphens",
    ],
    [
      "an id starting with a digit",
      (d) => (d.inputs[3].id = "1note"),
      "surface.inputs[3].id: expected a letter followed by letters, numbers, underscores or hyphens",
    ],
    [
      "an unknown block type",
      (d) => (d.blocks[0].type = "video"),
      "surface.blocks[0].type: expected text, metrics, chart, table, comparison or checklist",
    ],
    [
      "a reference to a text input",
      (d) => (d.blocks[1].items[0].value = { input: "note" }),
      "surface.blocks[1].items[0].value.input: expected a reference to a number or select input",
    ],
    [
      "an unknown operation",
      (d) => (d.blocks[1].items[0].value.op = "modulo"),
      "surface.blocks[1].items[0].value.op: expected a supported arithmetic operation",
    ],
    [
      "a division of three",
      (d) => d.blocks[1].items[0].value.args.push(2),
      "surface.blocks[1].items[0].value.args: expected exactly two operands",
    ],
    [
      "a rounding of two",
      (d) => d.blocks[3].rows[0][1].args.push(2),
      "surface.blocks[3].rows[0][1].args: expected one operand",
    ],
    [
      "an expression nine levels deep",
      (d) => (d.blocks[2].items[1].value = deepSum(9)),
      "surface.blocks[2].items[1].value.args[0].args[0].args[0].args[0].args[0].args[0].args[0].args[0].args[0]: expected an expression at most 8 levels deep",
    ],
    [
      "a row short of a cell",
      (d) => d.blocks[3].rows[0].pop(),
      "surface.blocks[3].rows[0]: expected an array with 2 to 2 items",
    ],
    [
      "a checklist of a number input",
      (d) => (d.blocks[5].items[0].input = "amount"),
      "surface.blocks[5].items[0].input: expected a reference to a toggle input",
    ],
    [
      "a format style unknown",
      (d) => (d.blocks[1].items[0].format.style = "bytes"),
      "surface.blocks[1].items[0].format.style: expected number, currency or percent",
    ],
    [
      "a currency missing",
      (d) => delete d.blocks[1].items[0].format.currency,
      "surface.blocks[1].items[0].format.currency: expected a currency code when style is currency, for example USD",
    ],
    [
      "a currency in lower case",
      (d) => (d.blocks[1].items[0].format.currency = "usd"),
      "surface.blocks[1].items[0].format.currency: expected an uppercase three-letter currency code, for example USD",
    ],
    [
      "a currency on a percentage",
      (d) => (d.blocks[1].items[0].format.style = "percent"),
      "surface.blocks[1].items[0].format.currency: expected currency to be omitted for number and percent styles",
    ],
    [
      "eleven fraction digits",
      (d) => (d.blocks[1].items[0].format.maximumFractionDigits = 11),
      "surface.blocks[1].items[0].format.maximumFractionDigits: expected an integer between 0 and 10",
    ],
    [
      "too deep a document",
      (d) => (d.description = nested(40)),
      "surface: expected at most 2048 JSON nodes and 32 JSON nesting levels",
    ],
    [
      "too many values",
      (d) => (d.fallback = Array.from({ length: 2100 }, () => 0)),
      "surface: expected at most 2048 JSON nodes and 32 JSON nesting levels",
    ],
    ["too long a text", (d) => (d.fallback = "x".repeat(140_000)), "surface: expected at most 128 KiB of JSON"],
  ])("refuses %s", (_name, change, message) => {
    expect(() => parseInteractiveSpec(edited(change))).toThrow(message);
  });

  it.each([null, [], "text", 1])("refuses a document that is not an object: %j", (value) => {
    expect(() => parseInteractiveSpec(value)).toThrow("surface: expected an object");
  });
});

/** An addition nested `levels` deep, with a number at the bottom. */
function deepSum(levels: number): unknown {
  let value: unknown = 1;
  for (let level = 0; level < levels; level++) value = { op: "add", args: [value] };
  return value;
}
