/** What a file is: its family (icon and label), the view it gets and the limits on viewing it. */
import type { Attachment } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { isViewableImage } from "../chat/attachments";
import { INTERACTIVE_MEDIA_TYPE } from "../interactive/types";

export { formatFileSize, isViewableImage } from "../chat/attachments";

/** The fields of an attachment record that decide how it is shown. */
export type FileRecord = Pick<Attachment, "id" | "filename" | "media_type" | "size" | "title">;

export type FileFamily =
  "tool" | "picture" | "pdf" | "spreadsheet" | "document" | "presentation" | "text" | "audio" | "video" | "other";

export type PreviewKind =
  "tool" | "pdf" | "image" | "csv" | "presentation" | "document" | "workbook" | "markdown" | "text" | "none";

export type OfficeKind = "presentation" | "document" | "workbook";

const MIB = 1024 * 1024;

/** Office files larger than these get neither a viewer nor a thumbnail. */
export const MAX_OFFICE_BYTES: Readonly<Record<OfficeKind, number>> = {
  presentation: 60 * MIB,
  document: 25 * MIB,
  workbook: 15 * MIB,
};

/**
 * Text, Markdown, CSV and picture views read the whole file into the page, so
 * files larger than this are offered for download instead of being fetched.
 */
export const MAX_INLINE_VIEW_BYTES = 10 * MIB;

const GENERIC_TYPES = new Set(["application/octet-stream", "text/plain"]);
const TEXT_TYPES = new Set([
  "application/json",
  "application/ld+json",
  "application/xml",
  "application/javascript",
  "application/typescript",
  "application/x-yaml",
  "application/yaml",
  "application/toml",
  "application/sql",
  "application/x-sh",
  "application/x-python",
]);
export const MARKDOWN_EXTENSIONS = new Set(["md", "markdown", "mdx"]);
const TEXT_EXTENSIONS = new Set(
  (
    "txt log json yaml yml toml xml ini cfg conf env sql sh bash zsh js jsx mjs ts tsx py rb go rs java kt swift " +
    "c h cpp hpp cs php css scss html htm vue svelte lua r tex"
  ).split(" "),
);
const PRESENTATION_TYPES = new Set([
  "application/vnd.openxmlformats-officedocument.presentationml.presentation",
  "application/vnd.openxmlformats-officedocument.presentationml.slideshow",
]);
const DOCUMENT_TYPE = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
const WORKBOOK_TYPES = new Set([
  "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
  "application/vnd.ms-excel",
  "application/vnd.ms-excel.sheet.macroenabled.12",
  "application/vnd.oasis.opendocument.spreadsheet",
]);
const OFFICE_EXTENSIONS: Readonly<Record<string, OfficeKind>> = {
  pptx: "presentation",
  ppsx: "presentation",
  docx: "document",
  xlsx: "workbook",
  xlsm: "workbook",
  xls: "workbook",
  ods: "workbook",
};

/** The text after the last "." of a name, in lower case; none without a "." or with a "." at the end. */
export function extensionOf(name: string): string | null {
  const dot = name.lastIndexOf(".");
  if (dot < 0 || dot === name.length - 1) return null;
  return name.slice(dot + 1).toLowerCase();
}

type NamedFile = Pick<FileRecord, "filename" | "media_type">;

const APP_PAGE_TYPES = new Set(["text/html", "application/octet-stream"]);

/** A media type without its parameters, in lower case: "text/html; charset=utf-8" is "text/html". */
function essence(mediaType: string): string {
  return mediaType.split(";", 1)[0]!.trim().toLowerCase();
}

function nameEndsWith(file: NamedFile, suffix: string): boolean {
  return file.filename.toLowerCase().endsWith(suffix);
}

/** An interactive answer: a ".ui.json" file sent as the interactive answer type. */
export function isInteractiveAnswer(file: NamedFile): boolean {
  return nameEndsWith(file, ".ui.json") && essence(file.media_type) === INTERACTIVE_MEDIA_TYPE;
}

/** An app the agent built: a ".app.html" page sent as HTML or as bare bytes. */
export function isAppPage(file: NamedFile): boolean {
  return nameEndsWith(file, ".app.html") && APP_PAGE_TYPES.has(essence(file.media_type));
}

/** An interactive tool the agent made: an app page or an interactive answer. */
export function isInteractiveTool(file: NamedFile): boolean {
  return isAppPage(file) || isInteractiveAnswer(file);
}

function isGeneric(type: string): boolean {
  return GENERIC_TYPES.has(type);
}

function typeOf(file: Pick<FileRecord, "media_type">): string {
  return file.media_type.toLowerCase();
}

export function fileFamily(file: Pick<FileRecord, "filename" | "media_type">): FileFamily {
  const type = typeOf(file);
  const extension = extensionOf(file.filename);
  if (isInteractiveTool(file)) return "tool";
  if (isViewableImage(type)) return "picture";
  if (type === "application/pdf") return "pdf";
  if (type.includes("spreadsheet") || type === "text/csv" || type === "application/vnd.ms-excel") return "spreadsheet";
  if (type.includes("wordprocessing") || type === "application/msword") return "document";
  if (type.includes("presentation") || type === "application/vnd.ms-powerpoint") return "presentation";
  if (isGeneric(type) && extension === "csv") return "spreadsheet";
  if (type.startsWith("text/") || TEXT_TYPES.has(type)) return "text";
  if (type.startsWith("audio/")) return "audio";
  if (type.startsWith("video/")) return "video";
  if (extension !== null && (MARKDOWN_EXTENSIONS.has(extension) || TEXT_EXTENSIONS.has(extension))) return "text";
  return "other";
}

/** The kind of a file as the user reads it: "PDF", "Spreadsheet", "ZIP file", "File". */
export function fileKind(file: Pick<FileRecord, "filename" | "media_type">): string {
  const family = fileFamily(file);
  if (family !== "other") return t(`web.files.kind.${family}`);
  const extension = extensionOf(file.filename);
  return extension === null
    ? t("web.files.kind.file")
    : t("web.files.kind.extension", { extension: extension.toUpperCase() });
}

export function previewKind(file: Pick<FileRecord, "filename" | "media_type">): PreviewKind {
  const type = typeOf(file);
  const extension = extensionOf(file.filename);
  const generic = isGeneric(type);
  if (isInteractiveTool(file)) return "tool";
  if (type === "application/pdf") return "pdf";
  if (isViewableImage(type)) return "image";
  if (type === "text/csv" || (generic && extension === "csv")) return "csv";
  if (PRESENTATION_TYPES.has(type)) return "presentation";
  if (type === DOCUMENT_TYPE) return "document";
  if (WORKBOOK_TYPES.has(type)) return "workbook";
  const office = extension === null ? undefined : OFFICE_EXTENSIONS[extension];
  if ((generic || type === "application/zip") && office !== undefined) return office;
  if (type === "text/markdown" || (generic && extension !== null && MARKDOWN_EXTENSIONS.has(extension)))
    return "markdown";
  if (fileFamily(file) === "text") return "text";
  return "none";
}

export function isOfficeKind(kind: PreviewKind): kind is OfficeKind {
  return kind === "presentation" || kind === "document" || kind === "workbook";
}

/** The views that read the whole file into the page as text or a picture. */
const INLINE_KINDS: ReadonlySet<PreviewKind> = new Set(["image", "markdown", "text", "csv"]);

/**
 * Whether a file is too large for its view, decided from the record's size
 * before any byte is fetched.
 */
export function isTooLargeToView(file: Pick<FileRecord, "size">, kind: PreviewKind): boolean {
  if (isOfficeKind(kind)) return file.size > MAX_OFFICE_BYTES[kind];
  if (INLINE_KINDS.has(kind)) return file.size > MAX_INLINE_VIEW_BYTES;
  return false;
}

/** The title, or the file name when there is none. */
export function displayName(file: Pick<FileRecord, "filename" | "title">): string {
  const title = file.title?.trim();
  return title ? title : file.filename;
}
