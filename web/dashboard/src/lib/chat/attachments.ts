/** Attachments inside messages: file parts that carry the platform's attachment record. */
import type { Attachment } from "@lumaro/client";
import { localization, t } from "@lumaro/localization";
import type { ConversationMessage, FileUIPart, MessagePart, ReplyChunk } from "./messages";
import { isFilePart, isTextPart } from "./messages";

/** The provider-metadata key under which a file part carries its attachment record. */
export const ATTACHMENT_METADATA_KEY = "lumaro";

interface AttachmentMetadata {
  readonly attachmentId: string;
  readonly size: number;
  readonly title: string | null;
  readonly filename?: string;
}

export function attachmentUrl(id: string): string {
  return `/api/agents/attachments/${encodeURIComponent(id)}`;
}

function metadataOf(record: Attachment, live: boolean): Record<string, Record<string, string | number | null>> {
  const metadata: Record<string, string | number | null> = {
    attachmentId: record.id,
    size: record.size,
    title: record.title,
  };
  if (live) metadata.filename = record.filename;
  return { [ATTACHMENT_METADATA_KEY]: metadata };
}

export function attachmentPart(record: Attachment): FileUIPart {
  return {
    type: "file",
    mediaType: record.media_type,
    filename: record.filename,
    url: attachmentUrl(record.id),
    providerMetadata: metadataOf(record, false),
  };
}

/** The chunk of a file that arrives live with a tool result; the chunk has no file name of its own. */
export function sentFileChunk(record: Attachment): ReplyChunk {
  return {
    type: "file",
    url: attachmentUrl(record.id),
    mediaType: record.media_type,
    providerMetadata: metadataOf(record, true),
  };
}

function attachmentMetadata(part: FileUIPart): AttachmentMetadata | null {
  const value = part.providerMetadata?.[ATTACHMENT_METADATA_KEY] as Record<string, unknown> | undefined;
  if (!value || typeof value.attachmentId !== "string" || typeof value.size !== "number") return null;
  const title = typeof value.title === "string" ? value.title : null;
  const filename = typeof value.filename === "string" ? value.filename : undefined;
  return { attachmentId: value.attachmentId, size: value.size, title, ...(filename === undefined ? {} : { filename }) };
}

/** The attachment record of a file part, or null for a file part without one. */
export function attachmentOf(part: MessagePart): Attachment | null {
  if (!isFilePart(part)) return null;
  const metadata = attachmentMetadata(part);
  if (!metadata) return null;
  return {
    id: metadata.attachmentId,
    filename: part.filename ?? metadata.filename ?? "",
    media_type: part.mediaType,
    size: metadata.size,
    title: metadata.title,
  };
}

/** Every attachment record in the agent's messages. */
export function sentFiles(messages: readonly ConversationMessage[]): Attachment[] {
  return messages
    .filter((message) => message.role === "assistant")
    .flatMap((message) => message.parts.map(attachmentOf).filter((record): record is Attachment => record !== null));
}

export interface MessageInput {
  readonly text: string;
  readonly attachments: readonly Attachment[];
}

export function isEmptyInput(input: MessageInput): boolean {
  return input.text.trim() === "" && input.attachments.length === 0;
}

/** One file part per attachment, then the text if there is any. */
export function inputParts(input: MessageInput): MessagePart[] {
  const text = input.text.trim();
  return [...input.attachments.map(attachmentPart), ...(text === "" ? [] : [{ type: "text" as const, text }])];
}

export function inputOf(message: ConversationMessage): MessageInput {
  const text = message.parts
    .filter(isTextPart)
    .map((part) => part.text)
    .join("\n")
    .trim();
  const attachments = message.parts.map(attachmentOf).filter((record): record is Attachment => record !== null);
  return { text, attachments };
}

const VIEWABLE_IMAGES = new Set(["image/png", "image/jpeg", "image/gif", "image/webp"]);

export function isViewableImage(mediaType: string): boolean {
  return VIEWABLE_IMAGES.has(mediaType);
}

const KIB = 1024;
const MIB = 1024 * 1024;

export function formatFileSize(bytes: number): string {
  const unit = (unit: string, value: number, digits: number) =>
    localization.formatNumber(value, {
      style: "unit",
      unit,
      unitDisplay: "short",
      minimumFractionDigits: digits,
      maximumFractionDigits: digits,
    });
  if (bytes < KIB) return t("viewer.sizeBytes", { count: bytes });
  if (bytes < MIB) return unit("kilobyte", Math.round(bytes / KIB), 0);
  return unit("megabyte", bytes / MIB, 1);
}
