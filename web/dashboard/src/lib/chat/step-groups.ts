/** The one line a group of consecutive steps is folded into, and the summary of finished steps. */
import { t } from "@lumaro/localization";
import { lowerFirst } from "./label-subjects";
import { hasDetail, isActive, stepText, type Step } from "./steps";
import type { ToolLabel } from "./tool-labels";

/** "Searched the web · read a file twice · ran a command", then "· 2 more". */
export function summarizeSteps(labels: readonly ToolLabel[], specific: boolean): string {
  const groups: { label: ToolLabel; count: number }[] = [];
  for (const label of labels) {
    const group = groups.find((candidate) => candidate.label.brief === label.brief);
    if (group) group.count += 1;
    else groups.push({ label, count: 1 });
  }
  const texts = groups.map(({ label, count }, index) => {
    const text =
      count > 1
        ? t("web.tools.summary.repeated", { step: label.brief, count })
        : index === 0 && specific
          ? label.done
          : label.brief;
    return index === 0 ? text : lowerFirst(text);
  });
  const shown = texts.slice(0, 3).join(" · ");
  return texts.length > 3 ? t("web.tools.summary.more", { steps: shown, count: texts.length - 3 }) : shown;
}

export interface GroupLine {
  readonly text: string;
  /** The active step waits for the user's approval. */
  readonly needsYou: boolean;
  /** A step is running: the line is animated. */
  readonly animated: boolean;
  readonly expandable: boolean;
}

function settledText(steps: readonly Step[]): string {
  const succeeded = steps.filter((step) => step.phase === "done");
  const failed = steps.filter((step) => step.phase === "failed");
  const some = (phase: Step["phase"]) => steps.some((step) => step.phase === phase);
  if (succeeded.length === 0) {
    if (failed.length === 0) {
      if (some("stopped")) return t("run.stopped");
      if (some("skipped")) return t("tool.step.skipped");
      return t("tool.step.unknown");
    }
    const first = failed[0]!.label;
    return t("tool.group.triedFailed", { action: first.generalIntent ?? first.brief.toLowerCase() });
  }
  let text = summarizeSteps(
    succeeded.map((step) => step.label),
    true,
  );
  if (some("stopped")) text += t("tool.group.noteStopped");
  if (some("unknown")) text += t("tool.group.noteUnknown");
  if (failed.length > 0) text += t("tool.group.failedCount", { count: failed.length });
  return text;
}

export function groupLine(steps: readonly Step[]): GroupLine {
  const expandable = steps.length > 1 || (steps.length === 1 && hasDetail(steps[0]!));
  const active = steps.filter(isActive).at(-1);
  if (steps.length === 1 && !active) {
    const step = steps[0]!;
    const text = step.note ? `${stepText(step)} · ${step.note}` : stepText(step);
    return { text, needsYou: false, animated: false, expandable };
  }
  if (active?.phase === "waiting") return { text: active.label.title, needsYou: true, animated: false, expandable };
  if (active)
    return {
      text: t("tool.group.inProgress", { step: active.label.title }),
      needsYou: false,
      animated: true,
      expandable,
    };
  return { text: settledText(steps), needsYou: false, animated: false, expandable };
}
