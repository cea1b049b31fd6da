import { useMemo } from "react";
import type { Approval } from "@lumaro/client";
import type { ThreadItem } from "../../../lib/chat/helper-placement";
import type { ConversationMessage } from "../../../lib/chat/messages";
import type { ChatRequestState } from "../../../lib/chat/request-states";
import type { SubmittedInput } from "../../../lib/chat/submitted-inputs";
import { formatConversationDate } from "../../../lib/chat/time-texts";
import { ChatMessage } from "../messages/ChatMessage";
import { HelperCard } from "../messages/HelperCard";
import { Greeting } from "./Greeting";
import { RunStatusLine } from "./RunStatusLine";
import { SetupChecklist } from "./SetupChecklist";
import { ConfirmingLine, DeliveryNotice, RunErrorNotice, StoppedNotice } from "./ThreadNotices";
import { ThreadLog } from "./ThreadLog";
import { threadRows, type ThreadRow } from "./thread-rows";
import { useMessageFocus } from "./useMessageFocus";
import { useThreadPaintedMark } from "./useThreadPaintedMark";
import { useThreadWindow } from "./useThreadWindow";

/** Everything the thread shows, worked out by the conversation. */
export interface ThreadContent {
  readonly chatId: string;
  readonly agentName: string;
  readonly isHome: boolean;
  readonly greeting: boolean;
  readonly checklistBelow: boolean;
  readonly items: readonly ThreadItem[];
  readonly pendingInputs: readonly ConversationMessage[];
  readonly steering: readonly { readonly message: ConversationMessage; readonly error?: string }[];
  readonly notices: readonly { readonly submitted: SubmittedInput; readonly state: ChatRequestState }[];
  readonly status: { readonly text: string; readonly startedAt: number | null; readonly hidden: boolean } | null;
  readonly stopped: boolean;
  /** The conversation takes no new messages (an archived side chat). */
  readonly closed: boolean;
  readonly error: string | null;
  readonly confirming: boolean;
  readonly decisions: ReadonlyMap<string, Approval>;
  readonly pendingApprovals: ReadonlyMap<string, string>;
  readonly streamingId: string | null;
  /** Runs the activity list reports as stopped. */
  readonly stoppedRuns: ReadonlySet<string>;
  /** Stored helper results → the helper run each stands for. */
  readonly helperRunOf: ReadonlyMap<string, string>;
  isSettled(message: ConversationMessage): boolean;
}

export interface ThreadActions {
  retry(): void;
  retrySteering(messageId: string): void;
  sendAgain(submitted: SubmittedInput): void;
  recheck(requestId: string): void;
  continueReply(): void;
}

function MessageRow({
  message,
  opensDay,
  content,
  highlighted,
}: {
  message: ConversationMessage;
  opensDay: boolean;
  content: ThreadContent;
  highlighted: boolean;
}) {
  return (
    <div
      data-message-id={message.id}
      data-entry-ids={(message.metadata?.entryIds ?? []).join(" ")}
      data-highlighted={highlighted ? "true" : undefined}
      className={`rounded-xl transition-shadow duration-300 ${highlighted ? "ring-2 ring-ring ring-offset-4 ring-offset-background" : ""}`}
    >
      <ChatMessage
        message={message}
        chatId={content.chatId}
        agentName={content.agentName}
        streaming={message.id === content.streamingId}
        settled={content.isSettled(message)}
        opensDay={opensDay}
        decisions={content.decisions}
        pending={content.pendingApprovals}
        stopped={content.stoppedRuns.has(message.metadata?.runId ?? "")}
        helperRunId={content.helperRunOf.get(message.id)}
      />
    </div>
  );
}

function Row({ row, content, highlighted }: { row: ThreadRow; content: ThreadContent; highlighted: string | null }) {
  switch (row.kind) {
    case "date":
      return (
        <div className="py-1 text-center text-[12px] text-muted-foreground" role="separator" data-testid="date-line">
          {formatConversationDate(row.at)}
        </div>
      );
    case "helper":
      return <HelperCard runId={row.runId} chatId={content.chatId} agentName={content.agentName} />;
    case "message":
      return (
        <MessageRow
          message={row.message}
          opensDay={row.opensDay}
          content={content}
          highlighted={highlighted === row.message.id}
        />
      );
  }
}

/** The thread, top to bottom: greeting, messages and helper cards, what is pending, and how the reply goes. */
export function ThreadRows({ content, actions }: { content: ThreadContent; actions: ThreadActions }) {
  const rows = useMemo(() => threadRows(content.items), [content.items]);
  const window = useThreadWindow(rows.length);
  const highlighted = useMessageFocus(rows, window.include);
  useThreadPaintedMark();
  const checklist = content.isHome ? <SetupChecklist agentName={content.agentName} /> : undefined;
  return (
    <ThreadLog window={window} firstKey={rows[window.start]?.key ?? null} streaming={content.streamingId !== null}>
      {content.greeting && <Greeting agentName={content.agentName} checklist={checklist} />}
      {rows.slice(window.start).map((row) => (
        <Row key={row.key} row={row} content={content} highlighted={highlighted} />
      ))}
      {[...content.pendingInputs, ...content.steering.map((item) => item.message)].map((message) => (
        <MessageRow
          key={`pending:${message.id}`}
          message={message}
          opensDay={false}
          content={content}
          highlighted={false}
        />
      ))}
      {content.steering.flatMap((item) =>
        item.error === undefined
          ? []
          : [
              <RunErrorNotice
                key={`steering:${item.message.id}`}
                message={item.error}
                onRetry={() => actions.retrySteering(item.message.id)}
              />,
            ],
      )}
      {content.notices.map(({ submitted, state }) => (
        <DeliveryNotice
          key={`delivery:${submitted.requestId}`}
          submitted={submitted}
          state={state}
          onRecheck={actions.recheck}
          onSendAgain={actions.sendAgain}
        />
      ))}
      {content.checklistBelow && checklist}
      {content.status && <RunStatusLine {...content.status} />}
      {content.stopped && <StoppedNotice onContinue={actions.continueReply} disabled={content.closed} />}
      {content.error !== null && <RunErrorNotice message={content.error} onRetry={actions.retry} />}
      {content.confirming && <ConfirmingLine />}
    </ThreadLog>
  );
}
