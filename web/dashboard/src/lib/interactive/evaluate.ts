import type { Expression, InteractiveValues } from "./types";

export class InteractiveCalculationError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "InteractiveCalculationError";
  }
}

const MAX_NODES = 2048;
const MAX_DEPTH = 8;

type Combine = (operands: readonly number[]) => number;

const OPERATIONS: Readonly<Record<string, Combine>> = {
  add: (operands) => operands.reduce((sum, operand) => sum + operand, 0),
  multiply: (operands) => operands.reduce((product, operand) => product * operand, 1),
  min: (operands) => Math.min(...operands),
  max: (operands) => Math.max(...operands),
  // Math.round takes halves towards +∞, which is the rounding wanted.
  round: ([first]) => Math.round(first!),
  subtract: ([first, second]) => first! - operand(second),
  divide: ([first, second]) => {
    if (operand(second) === 0) throw new InteractiveCalculationError("Cannot divide by zero.");
    return first! / second!;
  },
  power: ([first, second]) => first! ** operand(second),
};

function operand(value: number | undefined): number {
  if (value === undefined) throw new InteractiveCalculationError("Calculation requires an operand.");
  return value;
}

function finite(value: number, message: string): number {
  if (!Number.isFinite(value)) throw new InteractiveCalculationError(message);
  return value;
}

/**
 * The number an expression stands for with these values. Works on any value,
 * validated or not: every lookup is an own property of a fixed table or of the
 * values, and the walk is bounded in nodes and depth.
 */
export function evaluate(expression: Expression, values: InteractiveValues): number {
  let nodes = 0;
  const visit = (node: unknown, depth: number): number => {
    nodes++;
    if (nodes > MAX_NODES || depth > MAX_DEPTH) {
      throw new InteractiveCalculationError("Calculation exceeds its complexity limit.");
    }
    if (typeof node === "number") return finite(node, "Calculation contains an invalid number.");
    if (typeof node !== "object" || node === null) {
      throw new InteractiveCalculationError("Calculation contains an invalid number.");
    }
    if ("input" in node) {
      const id = node.input;
      if (typeof id !== "string") throw new InteractiveCalculationError("Calculation contains an invalid number.");
      const value = Object.hasOwn(values, id) ? values[id] : undefined;
      if (typeof value !== "number" || !Number.isFinite(value)) {
        throw new InteractiveCalculationError(`Input ${id} is not a valid number.`);
      }
      return value;
    }
    const { op, args } = node as { op?: unknown; args?: unknown };
    const combine = typeof op === "string" && Object.hasOwn(OPERATIONS, op) ? OPERATIONS[op] : undefined;
    if (combine === undefined) throw new InteractiveCalculationError("Calculation uses an unsupported operation.");
    if (!Array.isArray(args) || args.length === 0) {
      throw new InteractiveCalculationError("Calculation requires an operand.");
    }
    const operands = args.map((arg: unknown) => visit(arg, depth + 1));
    return finite(combine(operands), "Calculation is outside the supported number range.");
  };
  return visit(expression, 0);
}
