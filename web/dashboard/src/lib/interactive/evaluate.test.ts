import { describe, expect, it } from "vitest";
import { evaluate, InteractiveCalculationError } from "./evaluate";
import type { Expression } from "./types";

const values = { a: 6, b: 4, zero: 0, big: 1e308, label: "text", flag: true };
const op = (name: string, ...args: unknown[]) => ({ op: name, args }) as unknown as Expression;
const input = (id: string) => ({ input: id });

describe("evaluate", () => {
  it.each<[string, Expression, number]>([
    ["a number", 3, 3],
    ["an input", input("a"), 6],
    ["a sum", op("add", input("a"), input("b"), 1), 11],
    ["a product", op("multiply", input("a"), input("b")), 24],
    ["a difference", op("subtract", input("a"), input("b")), 2],
    ["a quotient", op("divide", input("a"), input("b")), 1.5],
    ["a power", op("power", 2, 10), 1024],
    ["the least", op("min", input("a"), input("b"), 5), 4],
    ["the most", op("max", input("a"), input("b"), 5), 6],
    ["a half rounded up", op("round", 2.5), 3],
    ["a negative half rounded towards +∞", op("round", -2.5), -2],
  ])("computes %s", (_name, expression, expected) => {
    expect(evaluate(expression, values)).toBe(expected);
  });

  it.each<[string, unknown, string]>([
    ["a division by zero", op("divide", input("a"), input("zero")), "Cannot divide by zero."],
    ["an operation without operands", op("add"), "Calculation requires an operand."],
    ["a subtraction of one", op("subtract", 1), "Calculation requires an operand."],
    ["an overflow", op("multiply", input("big"), 10), "Calculation is outside the supported number range."],
    ["a text input", input("label"), "Input label is not a valid number."],
    ["a missing input", input("gone"), "Input gone is not a valid number."],
    ["a prototype member as input", input("constructor"), "Input constructor is not a valid number."],
    ["a prototype member as operation", op("toString", 1), "Calculation uses an unsupported operation."],
    ["an infinite number", Infinity, "Calculation contains an invalid number."],
    ["nine levels", nest(9), "Calculation exceeds its complexity limit."],
    [
      "too many nodes",
      op("add", ...Array.from({ length: 8 }, () => op("add", ...Array.from({ length: 300 }, () => 1)))),
      "Calculation exceeds its complexity limit.",
    ],
  ])("fails on %s", (_name, expression, message) => {
    expect(() => evaluate(expression as Expression, values)).toThrow(new InteractiveCalculationError(message));
  });

  it("never throws anything but its own error, never hangs and reaches no global, on random expressions", () => {
    const random = seeded(20261216);
    const globals = { calls: 0 };
    (globalThis as Record<string, unknown>).__interactiveProbe = () => globals.calls++;
    try {
      for (let round = 0; round < 3000; round++) {
        const expression = randomExpression(random, 0);
        try {
          const result = evaluate(expression as Expression, values);
          expect(Number.isFinite(result)).toBe(true);
        } catch (error) {
          expect(error).toBeInstanceOf(InteractiveCalculationError);
        }
      }
    } finally {
      delete (globalThis as Record<string, unknown>).__interactiveProbe;
    }
    expect(globals.calls).toBe(0);
  });
});

function nest(levels: number): unknown {
  let value: unknown = 1;
  for (let level = 0; level < levels; level++) value = { op: "add", args: [value] };
  return value;
}

/** A small deterministic generator, so a failure can be replayed. */
function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

const NAMES = [
  "add",
  "subtract",
  "multiply",
  "divide",
  "min",
  "max",
  "power",
  "round",
  "constructor",
  "__proto__",
  "toString",
  "valueOf",
  "__interactiveProbe",
  "eval",
  "",
];
const LEAVES: readonly unknown[] = [
  0,
  1,
  -1,
  0.5,
  1e12,
  -1e12,
  1e308,
  NaN,
  Infinity,
  "1",
  null,
  true,
  [],
  {},
  { input: "a" },
  { input: "zero" },
  { input: "label" },
  { input: "__proto__" },
  { input: "constructor" },
  { input: "__interactiveProbe" },
  { input: { toString: null } },
];

function randomExpression(random: () => number, depth: number): unknown {
  if (depth > 11 || random() < 0.3) return LEAVES[Math.floor(random() * LEAVES.length)];
  const count = Math.floor(random() * 5);
  const args = random() < 0.05 ? "args" : Array.from({ length: count }, () => randomExpression(random, depth + 1));
  return { op: NAMES[Math.floor(random() * NAMES.length)], args };
}
