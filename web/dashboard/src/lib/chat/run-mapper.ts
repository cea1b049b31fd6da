/** Turns one run's live events into the chunks of one reply message, in order. */
import type { PlatformEvent, PlatformEventOf } from "@lumaro/client";
import { sentFileChunk } from "./attachments";
import type { PostMetadata, ReplyChunk, ReplyMetadata } from "./messages";
import { replyMetadata, runStartMetadata } from "./metadata";

type Now = () => string;

export class RunChunkMapper {
  private finished = false;
  private metadata: ReplyMetadata | PostMetadata | null = null;
  /** The id of the open text part, and the segment that last wrote to it. */
  private textId: string | null = null;
  private segmentId: string | null = null;
  /** A resumed run's next segment continues the open text part. */
  private continuing = false;
  private readonly startedTools = new Set<string>();
  /** Pending approvals that arrived before their tool call started, by tool call id. */
  private readonly heldApprovals = new Map<string, string>();
  private readonly requestedApprovals = new Set<string>();
  private entryIds: string[] = [];
  private readonly now: Now;

  constructor(now: Now = () => new Date().toISOString()) {
    this.now = now;
  }

  get isFinished(): boolean {
    return this.finished;
  }

  map(event: PlatformEvent): ReplyChunk[] {
    if (this.finished) return [];
    switch (event.type) {
      case "run_start":
        return this.runStart(event);
      case "text_delta":
        return [...this.open(event.run_id), ...this.textDelta(event)];
      case "tool_start":
        return [...this.open(event.run_id), ...this.toolStart(event)];
      case "tool_end":
        return this.toolEnd(event);
      case "approval":
        return this.approval(event);
      case "response_end":
        return [...this.open(event.run_id), ...this.responseEnd(event)];
      case "run_persisted":
        return [...this.open(event.run_id), ...this.finish(event.error)];
      case "run_end":
        return this.finish(event.error);
      default:
        return [];
    }
  }

  /** Ends the reply early, when its stream is reset. */
  close(): ReplyChunk[] {
    if (this.finished) return [];
    this.finished = true;
    return [...this.closeText(), { type: "finish", finishReason: "other" }];
  }

  private start(metadata: ReplyMetadata | PostMetadata): ReplyChunk[] {
    this.metadata = metadata;
    return [{ type: "start", messageId: metadata.runId!, messageMetadata: metadata }];
  }

  private open(runId: string): ReplyChunk[] {
    return this.metadata ? [] : this.start(replyMetadata(runId));
  }

  private runStart(event: PlatformEventOf<"run_start">): ReplyChunk[] {
    if (!this.metadata) return this.start(runStartMetadata(event, this.now));
    if (this.metadata.runId === event.run_id && this.textId !== null) this.continuing = true;
    return [];
  }

  private closeText(): ReplyChunk[] {
    if (this.textId === null) return [];
    const id = this.textId;
    this.textId = null;
    this.segmentId = null;
    this.continuing = false;
    return [{ type: "text-end", id }];
  }

  private textDelta(event: PlatformEventOf<"text_delta">): ReplyChunk[] {
    const chunks: ReplyChunk[] = [];
    if (this.textId !== null && event.segment_id !== this.segmentId && !this.continuing)
      chunks.push(...this.closeText());
    if (this.textId === null) {
      this.textId = event.segment_id;
      chunks.push({ type: "start-step" }, { type: "text-start", id: event.segment_id });
    }
    this.segmentId = event.segment_id;
    this.continuing = false;
    chunks.push({ type: "text-delta", id: this.textId, delta: event.delta });
    return chunks;
  }

  private toolStart(event: PlatformEventOf<"tool_start">): ReplyChunk[] {
    if (this.startedTools.has(event.tool_call_id)) return [];
    this.startedTools.add(event.tool_call_id);
    const chunks: ReplyChunk[] = [
      ...this.closeText(),
      { type: "start-step" },
      {
        type: "tool-input-available",
        toolCallId: event.tool_call_id,
        toolName: event.name,
        input: event.arguments,
        dynamic: true,
      },
    ];
    const held = this.heldApprovals.get(event.tool_call_id);
    if (held !== undefined) {
      this.heldApprovals.delete(event.tool_call_id);
      chunks.push(...this.requestApproval(held, event.tool_call_id));
    }
    return chunks;
  }

  private toolEnd(event: PlatformEventOf<"tool_end">): ReplyChunk[] {
    if (!this.startedTools.has(event.tool_call_id)) return [];
    const preview = event.preview ?? "";
    if (event.is_error) {
      const toolMetadata = event.error_code ? { errorCode: event.error_code, app: event.app ?? "" } : undefined;
      return [
        {
          type: "tool-output-error",
          toolCallId: event.tool_call_id,
          errorText: preview,
          dynamic: true,
          ...(toolMetadata ? { toolMetadata } : {}),
        },
      ];
    }
    return [
      { type: "tool-output-available", toolCallId: event.tool_call_id, output: preview, dynamic: true },
      ...event.attachments.map(sentFileChunk),
    ];
  }

  private requestApproval(approvalId: string, toolCallId: string): ReplyChunk[] {
    if (this.requestedApprovals.has(approvalId)) return [];
    this.requestedApprovals.add(approvalId);
    return [{ type: "tool-approval-request", approvalId, toolCallId }];
  }

  private approval(event: PlatformEventOf<"approval">): ReplyChunk[] {
    if (!this.startedTools.has(event.tool_call_id)) {
      if (event.status === "pending") this.heldApprovals.set(event.tool_call_id, event.id);
      else this.heldApprovals.delete(event.tool_call_id);
      return [];
    }
    if (event.status === "pending") return this.requestApproval(event.id, event.tool_call_id);
    if (!this.requestedApprovals.delete(event.id)) return [];
    return [
      {
        type: "tool-approval-response",
        approvalId: event.id,
        approved: event.status === "approved",
        ...(event.status === "expired" ? { reason: "expired" } : {}),
      },
    ];
  }

  private responseEnd(event: PlatformEventOf<"response_end">): ReplyChunk[] {
    this.entryIds = [...this.entryIds, event.entry_id];
    const chunks = this.textId !== null && event.segment_id === this.segmentId ? this.closeText() : [];
    this.metadata = { ...this.metadata!, entryIds: this.entryIds };
    return [...chunks, { type: "message-metadata", messageMetadata: this.metadata }];
  }

  private finish(error: string): ReplyChunk[] {
    this.finished = true;
    const chunks = this.closeText();
    if (error === "") return [...chunks, { type: "finish", finishReason: "stop" }];
    if (error === "interrupted") return [...chunks, { type: "finish", finishReason: "other" }];
    return [...chunks, { type: "error", errorText: error }];
  }
}
