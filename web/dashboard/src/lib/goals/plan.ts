/** A goal's plan: formatted text whose list items are its steps. */

export interface PlanStep {
  readonly text: string;
  readonly done: boolean;
}

export const PLAN_STEP_MAX = 200;

const STEP_LINE = /^\s*(?:[-*+]|\d+[.)])\s+(?:\[( |x|X)\]\s+)?(.+?)\s*$/;
/** A step line's box, or the place a box goes, after its marker. */
const BOX = /^(\s*(?:[-*+]|\d+[.)])\s+)(?:\[( |x|X)\](\s+))?/;

export function planSteps(plan: string | null): PlanStep[] {
  if (plan === null) return [];
  const steps: PlanStep[] = [];
  for (const line of plan.split("\n")) {
    const match = STEP_LINE.exec(line);
    if (match) steps.push({ text: match[2]!, done: match[1] === "x" || match[1] === "X" });
  }
  return steps;
}

export function planProgress(steps: readonly PlanStep[]): { done: number; total: number; next: PlanStep | null } {
  return {
    done: steps.filter((step) => step.done).length,
    total: steps.length,
    next: steps.find((step) => !step.done) ?? null,
  };
}

/** "- [x] text" lines of the non-blank steps; no steps, no plan. */
export function writePlan(steps: readonly PlanStep[]): string | null {
  const lines = steps
    .filter((step) => step.text.trim() !== "")
    .map((step) => `- [${step.done ? "x" : " "}] ${step.text.trim()}`);
  return lines.length === 0 ? null : lines.join("\n");
}

/**
 * The plan with the box of its n-th step flipped and every other line kept as
 * the agent wrote it (headings, notes, links); a step without a box gets one.
 */
export function togglePlanStep(plan: string, index: number): string {
  let seen = -1;
  return plan
    .split("\n")
    .map((line) => {
      if (!STEP_LINE.test(line)) return line;
      seen += 1;
      if (seen !== index) return line;
      return line.replace(BOX, (_, marker: string, box: string | undefined, space: string | undefined) => {
        const done = box === "x" || box === "X";
        return `${marker}[${done ? " " : "x"}]${space ?? " "}`;
      });
    })
    .join("\n");
}

/** The steps offered for editing: the parsed ones, or every non-blank line of a plan without any. */
export function editableSteps(plan: string | null): PlanStep[] {
  if (plan === null) return [];
  const steps = planSteps(plan);
  if (steps.length > 0) return steps;
  return plan
    .split("\n")
    .map((line) => line.trim())
    .filter((line) => line !== "")
    .map((text) => ({ text, done: false }));
}
