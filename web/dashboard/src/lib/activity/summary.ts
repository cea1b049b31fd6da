/** The one-line summary of a run: what it did, the rest of its story, and where it came from. */
import type { ActivityRun, ActivityStep } from "@lumaro/client";
import { localization, t } from "@lumaro/localization";
import { helperTitle } from "../chat/helper-runs";
import { capitalFirst, lowerFirst } from "../chat/label-subjects";
import { isBlank } from "../chat/messages";
import { originLine } from "../chat/post-origin";
import { foldAttempts } from "../chat/steps";
import { toolFamily, toolLabel, type ToolLabel } from "../chat/tool-labels";

/** What started a run of the home conversation: the user's text, or a helper's results. */
export type RunPrompt = { readonly kind: "text"; readonly text: string } | { readonly kind: "helper-result" };

export interface RunSummary {
  readonly title: string;
  /** The other things it did, and the step count; empty when there is nothing more to say. */
  readonly line: string;
  readonly origin: string | null;
}

const TITLE_MAX = 60;
const NAMED_KINDS = 2;
const COUNTED_FROM = 4;

/** Tools whose call changes something for the user, so that a run is best titled by them. */
const ACTIONS = new Set([
  "send_file",
  "notify_user",
  "set_goal",
  "update_goal",
  "complete_goal",
  "suggest_ideas",
  "schedule_job",
  "cancel_job",
  "memory_write",
  "write",
  "edit",
  "composio_execute",
  "delegate",
  "run_job",
  "stop_helper",
]);

interface Kind {
  readonly label: ToolLabel;
  readonly action: boolean;
  count: number;
}

/** White space collapsed, trimmed, cut to 60 characters. */
export function clip(text: string): string {
  const plain = text.replace(/\s+/g, " ").trim();
  return plain.length > TITLE_MAX ? `${plain.slice(0, TITLE_MAX)}…` : plain;
}

/** The last attempt of each retried tool, kept when it succeeded. */
export function keptSteps(steps: readonly ActivityStep[]): ActivityStep[] {
  return foldAttempts(
    steps,
    (step) => toolFamily(step.name),
    (step) => step.is_error === true,
  )
    .map((group) => group.last)
    .filter((step) => step.is_error === false);
}

function kindsOf(steps: readonly ActivityStep[]): Kind[] {
  const kinds = new Map<string, Kind>();
  for (const step of steps) {
    const label = toolLabel(step.name, step.arguments);
    const kind = kinds.get(label.brief);
    if (kind) kind.count += 1;
    else kinds.set(label.brief, { label, action: ACTIONS.has(step.name), count: 1 });
  }
  return [...kinds.values()];
}

function kindText(kind: Kind): string {
  return kind.count === 1
    ? kind.label.done
    : t("activity.summary.repeated", { step: kind.label.brief, count: kind.count });
}

function plainTitle(run: ActivityRun, prompt: RunPrompt | undefined): string {
  switch (run.source) {
    case "chat":
      if (prompt?.kind === "helper-result") return t("activity.summary.helperResults");
      return prompt === undefined || isBlank(prompt.text) ? t("activity.summary.conversation") : clip(prompt.text);
    case "job":
      return isBlank(run.task) ? t("activity.summary.job") : clip(run.task!);
    case "check_in":
      return t("activity.summary.checkIn");
    case "reminder":
      return t("activity.summary.reminder");
    case "task":
      return isBlank(run.label) ? t("activity.summary.task") : run.label!.trim();
    case "trigger":
      return isBlank(run.label) ? t("activity.summary.trigger") : run.label!.trim();
  }
}

function story(kinds: readonly Kind[], hasLead: boolean): string {
  if (kinds.length === 0) return "";
  const texts = kinds.map((kind) => lowerFirst(kindText(kind)));
  const steps =
    texts.length > NAMED_KINDS
      ? t("activity.summary.andMore", {
          steps: localization.formatList(texts.slice(0, NAMED_KINDS), { type: "unit" }),
          count: texts.length - NAMED_KINDS,
        })
      : localization.formatList(texts, { type: "conjunction" });
  return hasLead ? t("activity.summary.also", { steps }) : capitalFirst(steps);
}

function originOf(run: ActivityRun): string | null {
  switch (run.source) {
    case "chat":
      return null;
    case "job":
      return helperTitle(run.label, run.task);
    case "task":
      return t("activity.summary.scheduled");
    case "trigger":
    case "check_in":
    case "reminder": {
      const source = originLine({ source: run.source, label: run.label }, run.started_at, true)?.source;
      return source?.kind === "text" ? source.text : null;
    }
  }
}

export function summarizeRun(run: ActivityRun, steps: readonly ActivityStep[], prompt?: RunPrompt): RunSummary {
  const kept = keptSteps(steps);
  const kinds = kindsOf(kept);
  const lead = kinds.find((kind) => kind.action);
  const title = lead ? kindText(lead) : plainTitle(run, prompt);
  const parts = [
    story(
      kinds.filter((kind) => kind !== lead),
      lead !== undefined,
    ),
  ];
  if (kept.length >= COUNTED_FROM) parts.push(t("activity.summary.steps", { count: kept.length }));
  const origin = originOf(run);
  return {
    title,
    line: parts.filter((part) => part !== "").join(" · "),
    origin: origin === title ? null : origin,
  };
}
