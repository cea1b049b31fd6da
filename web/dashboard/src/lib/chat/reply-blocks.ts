/** A reply cut into what the thread shows of it: text, files, the plan and groups of tool calls. */
import type { Attachment } from "@lumaro/client";
import { attachmentOf } from "./attachments";
import { isBlank, isToolPart, type ConversationMessage, type ToolPart } from "./messages";
import { planSteps, type PlanStep } from "./plan";

export type ReplyBlock =
  | { readonly kind: "markdown"; readonly key: string; readonly text: string }
  | { readonly kind: "file"; readonly key: string; readonly attachment: Attachment }
  | { readonly kind: "plan"; readonly key: string; readonly steps: readonly PlanStep[] }
  | { readonly kind: "tools"; readonly key: string; readonly parts: readonly ToolPart[] };

const HELPER_TOOLS = new Set(["delegate", "run_job"]);
/** Tools whose successful result is the file they send with it. */
const FILE_RESULT_TOOLS = new Set(["render_ui", "show_platform_card"]);

function failedOrDenied(part: ToolPart): boolean {
  return part.state === "output-error" || part.state === "output-denied";
}

/** Tool calls shown elsewhere: helpers as helper cards, successful views and platform cards as their files. */
function shownElsewhere(part: ToolPart, message: ConversationMessage): boolean {
  if (HELPER_TOOLS.has(part.toolName)) return !failedOrDenied(part);
  if (!FILE_RESULT_TOOLS.has(part.toolName) || part.state !== "output-available") return false;
  const outcomes = message.metadata?.kind === "reply" ? message.metadata.toolOutcomes : undefined;
  return outcomes?.[part.toolCallId] !== true;
}

/** The plan of the message's latest "update_plan" call that holds one. */
function latestPlan(message: ConversationMessage): PlanStep[] | null {
  const plans = message.parts
    .filter(isToolPart)
    .filter((part) => part.toolName === "update_plan")
    .map((part) => planSteps(part.input));
  return plans.findLast((plan) => plan !== null) ?? null;
}

export function replyBlocks(message: ConversationMessage): ReplyBlock[] {
  const blocks: ReplyBlock[] = [];
  let group: ToolPart[] | null = null;
  let planShown = false;
  const close = (block: ReplyBlock) => {
    group = null;
    blocks.push(block);
  };
  message.parts.forEach((part, index) => {
    const key = `${message.id}:${index}`;
    if (part.type === "text") {
      if (!isBlank(part.text)) close({ kind: "markdown", key, text: part.text });
      return;
    }
    if (part.type === "file") {
      const attachment = attachmentOf(part);
      if (attachment) close({ kind: "file", key, attachment });
      return;
    }
    if (!isToolPart(part)) return;
    if (part.toolName === "update_plan") {
      const steps = planShown ? null : latestPlan(message);
      planShown = true;
      if (steps) close({ kind: "plan", key, steps });
      return;
    }
    if (shownElsewhere(part, message)) return;
    if (group) group.push(part);
    else {
      group = [part];
      blocks.push({ kind: "tools", key, parts: group });
    }
  });
  return blocks;
}
