/** What the agent is doing in this conversation, for the header and the thread's status line. */
import type { ChatStatus } from "ai";
import { useMemo } from "react";
import { t } from "@lumaro/localization";
import { useLiveRuns } from "../../../hooks/useHubState";
import { agentActivity, deriveAgentState, statusLine, type RunningTool } from "../../../lib/chat/agent-state";
import { isToolPart, type ConversationMessage } from "../../../lib/chat/messages";
import { isStreamingStatus } from "./useConversationWiring";

const MAIN_SOURCES: ReadonlySet<string> = new Set(["chat", "task", "trigger"]);

export interface ConversationStatus {
  readonly busy: boolean;
  /** The status line while busy or while helpers work. */
  readonly line: string;
  /** When the newest live main run started (ms), if one is live. */
  readonly startedAt: number | null;
  /** The header's line: the status line, or the idle text. */
  readonly headerLine: string;
}

function runningTool(messages: readonly ConversationMessage[], name: string | null): RunningTool | null {
  if (name === null) return null;
  const part = messages
    .at(-1)
    ?.parts.filter(isToolPart)
    .findLast((candidate) => candidate.toolName === name);
  return { name, input: part?.input };
}

export function useConversationStatus(input: {
  readonly chatId: string;
  readonly status: ChatStatus;
  readonly messages: readonly ConversationMessage[];
  readonly helpersWorking: number;
  readonly approvalPending: boolean;
  readonly agentName: string;
  readonly sideChat: boolean;
}): ConversationStatus {
  const { chatId, status, messages, helpersWorking, approvalPending, agentName, sideChat } = input;
  const live = useLiveRuns();
  return useMemo(() => {
    const runs = live.filter((run) => run.chatId === chatId && (run.source === null || MAIN_SOURCES.has(run.source)));
    const newest = runs.at(-1) ?? null;
    const state = deriveAgentState({
      local: agentActivity(status, messages),
      phases: runs.map((run) => run.phase),
      approvalPending,
      paused: false,
    });
    const line = statusLine(
      state,
      runningTool(messages, newest?.tool ?? null),
      newest?.waitingFor ?? null,
      helpersWorking,
    );
    const busy = isStreamingStatus(status) || runs.length > 0;
    const idleLine = sideChat ? t("chat.header.withAgent", { name: agentName }) : t("status.ready");
    return {
      busy,
      line: line.text,
      startedAt: newest?.startedAt ?? null,
      headerLine: busy || helpersWorking > 0 ? line.text : idleLine,
    };
  }, [live, chatId, status, messages, helpersWorking, approvalPending, agentName, sideChat]);
}
