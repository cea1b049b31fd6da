import { OPERATIONS, type Expression, type NumberFormat, type Operation } from "./types";
import { array, fail, identifier, item, member, number, object, type Json } from "./validation";

export const MAX_EXPRESSION_DEPTH = 8;
const TWO_OPERANDS: ReadonlySet<Operation> = new Set(["subtract", "divide", "power"]);

/** The kinds of the document's inputs by id, which references are checked against. */
export type InputKinds = ReadonlyMap<string, string>;

export function parseExpression(value: Json, path: string, inputs: InputKinds, depth = 0): Expression {
  if (depth > MAX_EXPRESSION_DEPTH) fail(path, `an expression at most ${MAX_EXPRESSION_DEPTH} levels deep`);
  if (typeof value === "number") return number(value, path);
  if (typeof value === "object" && value !== null && !Array.isArray(value) && "input" in value) {
    const reference = object(value, path, ["input"]);
    const id = identifier(reference.input, member(path, "input"));
    const kind = inputs.get(id);
    if (kind !== "number" && kind !== "select") fail(member(path, "input"), "a reference to a number or select input");
    return { input: id };
  }
  const operation = object(value, path, ["op", "args"]);
  const op = operation.op;
  if (typeof op !== "string" || !(OPERATIONS as readonly string[]).includes(op)) {
    fail(member(path, "op"), "a supported arithmetic operation");
  }
  const argsPath = member(path, "args");
  const args = array(operation.args, argsPath, 1, 32);
  if (TWO_OPERANDS.has(op as Operation) && args.length !== 2) fail(argsPath, "exactly two operands");
  if (op === "round" && args.length !== 1) fail(argsPath, "one operand");
  return {
    op: op as Operation,
    args: args.map((arg, index) => parseExpression(arg, item(argsPath, index), inputs, depth + 1)),
  };
}

const CURRENCY = /^[A-Z]{3}$/;

export function parseFormat(value: Json, path: string): NumberFormat | undefined {
  if (value === undefined) return undefined;
  const format = object(value, path, ["style", "currency", "maximumFractionDigits"]);
  const style = format.style;
  if (style !== "number" && style !== "currency" && style !== "percent") {
    fail(member(path, "style"), "number, currency or percent");
  }
  const currencyPath = member(path, "currency");
  if (style !== "currency" && format.currency !== undefined) {
    fail(currencyPath, "currency to be omitted for number and percent styles");
  }
  if (style === "currency" && format.currency === undefined) {
    fail(currencyPath, "a currency code when style is currency, for example USD");
  }
  if (format.currency !== undefined && (typeof format.currency !== "string" || !CURRENCY.test(format.currency))) {
    fail(currencyPath, "an uppercase three-letter currency code, for example USD");
  }
  const digits = format.maximumFractionDigits;
  if (digits !== undefined && (typeof digits !== "number" || !Number.isInteger(digits) || digits < 0 || digits > 10)) {
    fail(member(path, "maximumFractionDigits"), "an integer between 0 and 10");
  }
  return {
    style,
    ...(format.currency !== undefined && { currency: format.currency as string }),
    ...(digits !== undefined && { maximumFractionDigits: digits as number }),
  };
}
