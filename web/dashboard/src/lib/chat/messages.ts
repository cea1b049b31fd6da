/** The conversation's message model: the chat library's message with this application's metadata. */
import type { DynamicToolUIPart, FileUIPart, TextUIPart, UIMessage, UIMessageChunk } from "ai";
import type { RunSource } from "@lumaro/client";

export interface UserMetadata {
  readonly kind: "user";
  readonly at?: string;
  readonly runId: string | null;
  readonly entryIds: readonly string[];
  readonly saved: boolean;
  readonly requestId?: string;
}

/** Per tool call id, whether the stored result was an error (null when the platform did not say). */
export type ToolOutcomes = Readonly<Record<string, boolean | null>>;

export interface ReplyMetadata {
  readonly kind: "reply";
  readonly runId: string;
  readonly entryIds: readonly string[];
  readonly saved: boolean;
  readonly at?: string;
  readonly toolOutcomes?: ToolOutcomes;
}

export interface PostOrigin {
  readonly source: RunSource;
  readonly label: string | null;
}

export interface PostMetadata {
  readonly kind: "post";
  readonly runId: string | null;
  readonly entryIds: readonly string[];
  readonly saved: boolean;
  readonly origin: PostOrigin;
  readonly at: string;
}

export interface JobResultMetadata {
  readonly kind: "job-result";
  readonly helper: string | null;
  readonly helperRunId?: string;
  readonly at: string;
  readonly runId: string | null;
  readonly entryIds: readonly string[];
  readonly saved: boolean;
}

export type MessageMetadata = UserMetadata | ReplyMetadata | PostMetadata | JobResultMetadata;

export type ConversationMessage = UIMessage<MessageMetadata>;
export type MessagePart = ConversationMessage["parts"][number];
export type ReplyChunk = UIMessageChunk<MessageMetadata>;
export type ToolPart = DynamicToolUIPart;
export type { FileUIPart, TextUIPart };

export function isToolPart(part: MessagePart): part is ToolPart {
  return part.type === "dynamic-tool";
}

export function isTextPart(part: MessagePart): part is TextUIPart {
  return part.type === "text";
}

export function isFilePart(part: MessagePart): part is FileUIPart {
  return part.type === "file";
}

export function entryIdsOf(message: ConversationMessage): readonly string[] {
  return message.metadata?.entryIds ?? [];
}

export function runIdOf(message: ConversationMessage): string | null {
  return message.metadata?.runId ?? null;
}

export function isSaved(message: ConversationMessage): boolean {
  return message.metadata?.saved === true;
}

export function isBlank(text: string | null | undefined): boolean {
  return text == null || text.trim() === "";
}
