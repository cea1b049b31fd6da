import type { Approval } from "@lumaro/client";
import type { ConversationMessage } from "../../../lib/chat/messages";
import type { ReplyBlock } from "../../../lib/chat/reply-blocks";
import type { StepContext } from "../../../lib/chat/steps";
import { Markdown } from "./Markdown";
import { PlanCard } from "./PlanCard";
import { ReplyFile } from "./ReplyFile";
import { ToolGroup } from "./ToolGroup";

export interface ReplyBlocksProps {
  readonly message: ConversationMessage;
  readonly blocks: readonly ReplyBlock[];
  readonly streaming: boolean;
  readonly settled: boolean;
  readonly stopped: boolean;
  readonly decisions: ReadonlyMap<string, Approval>;
  readonly pending: ReadonlyMap<string, string>;
  readonly agentName: string;
}

/** The blocks of a reply in order; only the last text of a streaming reply is parsed as still arriving. */
export function ReplyBlocks({
  message,
  blocks,
  streaming,
  settled,
  stopped,
  decisions,
  pending,
  agentName,
}: ReplyBlocksProps) {
  const outcomes = message.metadata?.kind === "reply" ? message.metadata.toolOutcomes : undefined;
  const context: StepContext = {
    pendingApproval: (toolCallId) => pending.get(toolCallId),
    runStopped: stopped,
    runSettled: settled && !stopped,
  };
  const lastText = blocks.findLastIndex((block) => block.kind === "markdown");
  const live = !settled && !stopped;
  return blocks.map((block, index) => {
    switch (block.kind) {
      case "markdown":
        return <Markdown key={block.key} text={block.text} streaming={streaming && index === lastText} />;
      case "file":
        return <ReplyFile key={block.key} attachment={block.attachment} />;
      case "plan":
        return <PlanCard key={block.key} steps={block.steps} live={live} />;
      case "tools":
        return (
          <ToolGroup
            key={block.key}
            parts={block.parts}
            outcomes={outcomes}
            context={context}
            decisions={decisions}
            live={live}
            agentName={agentName}
          />
        );
    }
  });
}
