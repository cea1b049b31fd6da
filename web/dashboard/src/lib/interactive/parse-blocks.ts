import { parseExpression, parseFormat, type InputKinds } from "./parse-expression";
import { MAX_TEXT_VALUE } from "./parse-inputs";
import type { Expression, InteractiveBlock } from "./types";
import { array, fail, identifier, item, member, object, optionalText, present, text, type Json } from "./validation";

const LONG_TEXT = 4000;
const DESCRIPTION = 1000;

type Parse<T> = (value: Json, path: string, inputs: InputKinds) => T;

function list<T>(value: Json, path: string, max: number, parse: (entry: Json, path: string) => T): T[] {
  return array(value, path, 1, max).map((entry, index) => parse(entry, item(path, index)));
}

/** A cell or fact: text when it is a string, else an expression. */
function textOrExpression(value: Json, path: string, inputs: InputKinds): string | Expression {
  return typeof value === "string" ? text(value, path, MAX_TEXT_VALUE, true) : parseExpression(value, path, inputs);
}

const textBlock: Parse<InteractiveBlock> = (value, path) => ({
  type: "text",
  text: text(object(value, path, ["type", "text"]).text, member(path, "text"), LONG_TEXT),
});

/** A label, a value read by the given parser, and an optional number format. */
function labelledFigure<V>(entry: Json, at: string, inputs: InputKinds, parseValue: Parse<V>) {
  const figure = object(entry, at, ["label", "value", "format"]);
  return present({
    label: text(figure.label, member(at, "label")),
    value: parseValue(figure.value, member(at, "value"), inputs),
    format: parseFormat(figure.format, member(at, "format")),
  });
}

const metricsBlock: Parse<InteractiveBlock> = (value, path, inputs) => ({
  type: "metrics",
  items: list(object(value, path, ["type", "items"]).items, member(path, "items"), 16, (entry, at) =>
    labelledFigure(entry, at, inputs, parseExpression),
  ),
});

const chartBlock: Parse<InteractiveBlock> = (value, path, inputs) => {
  const chart = object(value, path, ["type", "label", "items", "format"]);
  return present({
    type: "chart" as const,
    label: text(chart.label, member(path, "label")),
    items: list(chart.items, member(path, "items"), 48, (entry, at) => {
      const bar = object(entry, at, ["label", "value"]);
      return {
        label: text(bar.label, member(at, "label")),
        value: parseExpression(bar.value, member(at, "value"), inputs),
      };
    }),
    format: parseFormat(chart.format, member(path, "format")),
  });
};

const tableBlock: Parse<InteractiveBlock> = (value, path, inputs) => {
  const table = object(value, path, ["type", "columns", "rows"]);
  const columns = list(table.columns, member(path, "columns"), 12, (entry, at) => text(entry, at));
  const rows = list(table.rows, member(path, "rows"), 100, (row, at) =>
    array(row, at, columns.length, columns.length).map((cell, index) =>
      textOrExpression(cell, item(at, index), inputs),
    ),
  );
  return { type: "table", columns, rows };
};

const comparisonBlock: Parse<InteractiveBlock> = (value, path, inputs) => ({
  type: "comparison",
  items: list(object(value, path, ["type", "items"]).items, member(path, "items"), 12, (entry, at) => {
    const card = object(entry, at, ["title", "description", "facts"]);
    return present({
      title: text(card.title, member(at, "title")),
      description: optionalText(card.description, member(at, "description"), DESCRIPTION),
      facts: list(card.facts, member(at, "facts"), 16, (fact, factAt) =>
        labelledFigure(fact, factAt, inputs, textOrExpression),
      ),
    });
  }),
});

const checklistBlock: Parse<InteractiveBlock> = (value, path, inputs) => ({
  type: "checklist",
  items: list(object(value, path, ["type", "items"]).items, member(path, "items"), 32, (entry, at) => {
    const check = object(entry, at, ["input", "label"]);
    const input = identifier(check.input, member(at, "input"));
    if (inputs.get(input) !== "toggle") fail(member(at, "input"), "a reference to a toggle input");
    return { input, label: text(check.label, member(at, "label")) };
  }),
});

const BLOCKS: Readonly<Record<InteractiveBlock["type"], Parse<InteractiveBlock>>> = {
  text: textBlock,
  metrics: metricsBlock,
  chart: chartBlock,
  table: tableBlock,
  comparison: comparisonBlock,
  checklist: checklistBlock,
};

export function parseBlocks(value: Json, path: string, inputs: InputKinds): readonly InteractiveBlock[] {
  return list(value, path, 32, (entry, at) => {
    const type = object(entry, at, ["type", "text", "items", "label", "format", "columns", "rows"]).type;
    if (typeof type !== "string" || !Object.hasOwn(BLOCKS, type)) {
      fail(member(at, "type"), "text, metrics, chart, table, comparison or checklist");
    }
    return BLOCKS[type as InteractiveBlock["type"]](entry, at, inputs);
  });
}
