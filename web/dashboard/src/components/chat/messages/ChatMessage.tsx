import { memo, useMemo, type ReactNode } from "react";
import type { Approval } from "@lumaro/client";
import { isBlank, isFilePart, isTextPart, type ConversationMessage } from "../../../lib/chat/messages";
import { originLine } from "../../../lib/chat/post-origin";
import { replyBlocks, type ReplyBlock } from "../../../lib/chat/reply-blocks";
import { HelperCard } from "./HelperCard";
import { PostOriginLine } from "./PostOriginLine";
import { ReplyBlocks } from "./ReplyBlocks";
import { useOpenSideChat } from "./useOpenSideChat";
import { UserMessage } from "./UserMessage";

export interface ChatMessageProps {
  readonly message: ConversationMessage;
  readonly chatId: string;
  readonly agentName: string;
  /** The reply is streaming into this message now. */
  readonly streaming: boolean;
  /** The reply's run has ended or was stopped, so nothing of it is live any more. */
  readonly settled: boolean;
  /** The message opens a new calendar day (a date line is shown before it). */
  readonly opensDay: boolean;
  /** Tool call id → the decided approval of that call. */
  readonly decisions: ReadonlyMap<string, Approval>;
  /** Tool call id → the id of the pending approval the call waits for. */
  readonly pending: ReadonlyMap<string, string>;
  /** The activity list reports the reply's run as stopped: its unfinished steps read "Stopped". */
  readonly stopped?: boolean;
  /** For a stored helper result: the helper run it stands for (live placeholders carry their own). */
  readonly helperRunId?: string;
  /** Opens a side chat by its chat id (a post's origin link); by default it is looked up and opened here. */
  readonly onOpenSideChat?: (chatId: string) => void;
}

function ReplyContent({ blocks, ...props }: ChatMessageProps & { blocks: readonly ReplyBlock[] }): ReactNode {
  const { message, opensDay, onOpenSideChat } = props;
  const openHere = useOpenSideChat();
  const metadata = message.metadata;
  const origin = metadata?.kind === "post" ? originLine(metadata.origin, metadata.at, opensDay) : null;
  return (
    <div className="flex flex-col gap-3">
      {origin && <PostOriginLine line={origin} onOpenSideChat={onOpenSideChat ?? openHere} />}
      <ReplyBlocks
        message={message}
        blocks={blocks}
        streaming={props.streaming}
        settled={props.settled}
        stopped={props.stopped ?? false}
        decisions={props.decisions}
        pending={props.pending}
        agentName={props.agentName}
      />
    </div>
  );
}

function hasContent(
  message: ConversationMessage,
  helperRunId: string | undefined,
  blocks: readonly ReplyBlock[],
): boolean {
  if (message.role === "user")
    return message.parts.some((part) => isFilePart(part) || (isTextPart(part) && !isBlank(part.text)));
  if (message.metadata?.kind === "job-result") return helperRunId !== undefined;
  return blocks.length > 0;
}

/**
 * One message of the thread: a user message, a reply, a post or a helper's result. Memoised: while a reply
 * streams, each delta renders the streaming message only, not every message above it.
 */
export const ChatMessage = memo(function ChatMessage(props: ChatMessageProps) {
  const { message, chatId, agentName } = props;
  const metadata = message.metadata;
  const helperRunId = props.helperRunId ?? (metadata?.kind === "job-result" ? metadata.helperRunId : undefined);
  const blocks = useMemo(() => (message.role === "user" ? [] : replyBlocks(message)), [message]);
  if (!hasContent(message, helperRunId, blocks)) return null;
  return (
    // The thread's row around it carries the message's id and entry ids, which routes focus.
    <div data-role={message.role} className={message.role === "user" ? "flex justify-end" : undefined}>
      {message.role === "user" ? (
        <UserMessage message={message} />
      ) : metadata?.kind === "job-result" ? (
        <HelperCard runId={helperRunId!} chatId={chatId} agentName={agentName} />
      ) : (
        <ReplyContent {...props} blocks={blocks} />
      )}
    </div>
  );
});
