/** What the agent is doing, for the status line and the agent's card. */
import { t, type MessageKey } from "@lumaro/localization";
import type { ChatStatus } from "ai";
import { isBlank, isToolPart, type ConversationMessage } from "./messages";
import { toolGlyph, toolLabel } from "./tool-labels";

export type AgentActivity = "idle" | "thinking" | "writing" | "working" | "needs-you";
export type AgentState = AgentActivity | "paused";

const WEIGHT: Readonly<Record<AgentActivity, number>> = {
  idle: 0,
  thinking: 1,
  writing: 2,
  working: 3,
  "needs-you": 4,
};

const STATES: Readonly<Record<AgentState, { readonly key: MessageKey; readonly glyph: string }>> = {
  idle: { key: "status.ready", glyph: "☕" },
  thinking: { key: "status.thinking", glyph: "💭" },
  writing: { key: "status.writing", glyph: "✍️" },
  working: { key: "status.working", glyph: "⚙️" },
  "needs-you": { key: "status.needsYou", glyph: "✋" },
  paused: { key: "status.paused", glyph: "😴" },
};

export function agentActivity(status: ChatStatus, messages: readonly ConversationMessage[]): AgentActivity {
  if (status === "submitted") return "thinking";
  if (status !== "streaming") return "idle";
  const last = messages.at(-1);
  if (last?.role !== "assistant") return "thinking";
  const parts = last.parts.filter((part) => part.type !== "step-start");
  if (parts.some((part) => isToolPart(part) && part.state === "approval-requested")) return "needs-you";
  const newest = parts.at(-1);
  if (newest && isToolPart(newest)) {
    const finished =
      newest.state === "output-available" || newest.state === "output-error" || newest.state === "output-denied";
    return finished ? "thinking" : "working";
  }
  return newest?.type === "text" ? "writing" : "thinking";
}

export interface AgentStateInput {
  readonly local: AgentActivity;
  /** The phases of every live main run. */
  readonly phases: readonly AgentActivity[];
  readonly approvalPending: boolean;
  readonly paused: boolean;
}

export function deriveAgentState({ local, phases, approvalPending, paused }: AgentStateInput): AgentState {
  const candidates: AgentActivity[] = [local, ...phases, ...(approvalPending ? (["needs-you"] as const) : [])];
  const busiest = candidates.reduce((a, b) => (WEIGHT[b] > WEIGHT[a] ? b : a), "idle");
  return busiest === "idle" && paused ? "paused" : busiest;
}

export interface StatusLine {
  readonly glyph: string;
  readonly text: string;
}

export interface RunningTool {
  readonly name: string;
  readonly input: unknown;
}

export function stateLabel(state: AgentState): string {
  return t(STATES[state].key);
}

export function statusLine(
  state: AgentState,
  tool: RunningTool | null,
  waitingFor: string | null,
  helpers: number,
): StatusLine {
  if (!isBlank(waitingFor)) return { glyph: "⏳", text: waitingFor! };
  if (state === "idle" && helpers > 0)
    return { glyph: "🤝", text: t("chat.status.helpersWorking", { count: helpers }) };
  if (state === "working") {
    if (!tool || isBlank(tool.name)) return { glyph: "⚙️", text: t("chat.status.workingOnIt") };
    return { glyph: toolGlyph(tool.name), text: `${toolLabel(tool.name, tool.input).title}…` };
  }
  return { glyph: STATES[state].glyph, text: stateLabel(state) };
}
