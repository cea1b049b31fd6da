/** Which cached platform answers an event of the agent's stream makes stale. */
import type { PlatformEvent } from "@lumaro/client";

const GOAL_TOOLS: ReadonlySet<string> = new Set(["set_goal", "update_goal", "complete_goal", "suggest_ideas"]);
const MEMORY_TOOLS: ReadonlySet<string> = new Set(["memory_write", "memory_delete"]);

/** Everything read again after the connection comes back. */
export const RESET_QUERIES = [
  "approvals",
  "notifications",
  "chat-history",
  "activity",
  "side-chats",
  "agent-files",
  "goals",
  "ideas",
  "memories",
  "jobs",
  "agent-config",
] as const;

/**
 * The query keys (first segments) an event invalidates. A tool's end is told
 * by the name its start carried, given as `toolName`.
 */
export function invalidatedQueries(event: PlatformEvent, toolName: string | null): string[] {
  switch (event.type) {
    case "tool_end": {
      const keys = event.attachments.length > 0 ? ["agent-files"] : [];
      if (toolName !== null && GOAL_TOOLS.has(toolName)) keys.push("goals", "ideas");
      if (toolName !== null && MEMORY_TOOLS.has(toolName)) keys.push("memories");
      return keys;
    }
    case "post":
      return [...(event.attachments.length > 0 ? ["agent-files"] : []), "side-chats", "chat-history", "notifications"];
    case "approval":
      // The approvals list itself is updated in place by its own listener.
      return ["notifications"];
    case "request_state":
      return ["chat-history"];
    case "run_start":
      // A scheduled task's first run works in a side chat made for it just now.
      return event.source === "task" ? ["activity", "side-chats"] : ["activity"];
    case "run_persisted":
      return ["notifications", "chat-history", "activity", "side-chats"];
    case "run_end":
      return ["side-chats", "activity"];
    default:
      return [];
  }
}

/** Remembers tool names by call id between a tool's start and its end. */
export class ToolNames {
  private readonly names = new Map<string, string>();

  /** Notes a start and gives the name of the tool an end closes. */
  observe(event: PlatformEvent): string | null {
    if (event.type === "tool_start") this.names.set(event.tool_call_id, event.name);
    if (event.type !== "tool_end") return null;
    const name = this.names.get(event.tool_call_id) ?? null;
    this.names.delete(event.tool_call_id);
    return name;
  }
}
