import { describe, expect, it } from "vitest";
import {
  extensionOf,
  fileFamily,
  fileKind,
  formatFileSize,
  isAppPage,
  isInteractiveAnswer,
  isInteractiveTool,
  isTooLargeToView,
  previewKind,
} from "./file-kinds";

const file = (filename: string, media_type: string, size = 100) => ({ filename, media_type, size });
const MIB = 1024 * 1024;

describe("extensionOf", () => {
  it.each([
    ["report.PDF", "pdf"],
    ["archive.tar.gz", "gz"],
    ["README", null],
    ["trailing.", null],
    [".env", "env"],
  ])("%s → %s", (name, extension) => {
    expect(extensionOf(name)).toBe(extension);
  });
});

describe("what a file is", () => {
  it.each([
    // name, media type, family, preview kind, label
    ["tip.app.html", "text/html", "tool", "tool", "Interactive tool"],
    ["savings.ui.json", "application/vnd.orvanel.ui+json", "tool", "tool", "Interactive tool"],
    ["savings.ui.json", "application/json", "text", "text", "Text"],
    ["photo.png", "image/png", "picture", "image", "Picture"],
    ["scan.tiff", "image/tiff", "other", "none", "TIFF file"],
    ["report.pdf", "application/pdf", "pdf", "pdf", "PDF"],
    ["data.csv", "text/plain", "spreadsheet", "csv", "Spreadsheet"],
    ["data.txt", "text/plain", "text", "text", "Text"],
    ["data.csv", "text/csv", "spreadsheet", "csv", "Spreadsheet"],
    [
      "book.xlsx",
      "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
      "spreadsheet",
      "workbook",
      "Spreadsheet",
    ],
    ["book.xlsx", "application/octet-stream", "other", "workbook", "XLSX file"],
    ["book.ods", "application/zip", "other", "workbook", "ODS file"],
    ["old.xls", "application/vnd.ms-excel", "spreadsheet", "workbook", "Spreadsheet"],
    [
      "letter.docx",
      "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
      "document",
      "document",
      "Document",
    ],
    ["letter.doc", "application/msword", "document", "none", "Document"],
    [
      "deck.pptx",
      "application/vnd.openxmlformats-officedocument.presentationml.presentation",
      "presentation",
      "presentation",
      "Presentation",
    ],
    ["deck.pptx", "application/zip", "other", "presentation", "PPTX file"],
    ["notes.md", "text/markdown", "text", "markdown", "Text"],
    ["notes.md", "application/octet-stream", "text", "markdown", "Text"],
    ["main.rs", "application/octet-stream", "text", "text", "Text"],
    ["config.yaml", "application/x-yaml", "text", "text", "Text"],
    ["song.mp3", "audio/mpeg", "audio", "none", "Audio"],
    ["clip.mp4", "video/mp4", "video", "none", "Video"],
    ["bundle.zip", "application/zip", "other", "none", "ZIP file"],
    ["blob", "application/x-unknown", "other", "none", "File"],
  ])("%s (%s) is %s, viewed as %s, labelled %s", (name, type, family, kind, label) => {
    expect(fileFamily(file(name, type))).toBe(family);
    expect(previewKind(file(name, type))).toBe(kind);
    expect(fileKind(file(name, type))).toBe(label);
  });
});

describe("interactive files, by name and media type in any case", () => {
  it.each([
    // name, media type, interactive answer, app page
    ["plan.ui.json", "application/vnd.orvanel.ui+json", true, false],
    ["PLAN.UI.JSON", "Application/VND.Orvanel.UI+JSON", true, false],
    ["plan.ui.json", "application/vnd.orvanel.ui+json; charset=utf-8", true, false],
    ["plan.json", "application/vnd.orvanel.ui+json", false, false],
    ["plan.ui.json", "application/json", false, false],
    ["tip.app.html", "text/html", false, true],
    ["Tip.APP.HTML", "Text/HTML; charset=UTF-8", false, true],
    ["tip.app.html", "application/octet-stream", false, true],
    ["tip.app.html", "text/plain", false, false],
    ["tip.app.html", "application/vnd.orvanel.ui+json", false, false],
    ["tip.html", "text/html", false, false],
    ["tip.app.html.txt", "text/html", false, false],
  ])("%s (%s): answer %s, app %s", (filename, media_type, answer, app) => {
    const file = { filename, media_type };
    expect(isInteractiveAnswer(file)).toBe(answer);
    expect(isAppPage(file)).toBe(app);
    expect(isInteractiveTool(file)).toBe(answer || app);
  });
});

describe("size limits read from the record", () => {
  it.each([
    ["a 30 MiB presentation has a viewer", "presentation", 30 * MIB, false],
    ["a 30 MiB document is too large", "document", 30 * MIB, true],
    ["a 16 MiB workbook is too large", "workbook", 16 * MIB, true],
    ["a 200 MB text file is too large", "text", 200_000_000, true],
    ["a 200 MB CSV is too large", "csv", 200_000_000, true],
    ["a 50 MB picture is too large", "image", 50_000_000, true],
    ["a small text file is shown", "text", 2000, false],
    ["a PDF has no size limit", "pdf", 200_000_000, false],
  ] as const)("%s", (_name, kind, size, tooLarge) => {
    expect(isTooLargeToView({ size }, kind)).toBe(tooLarge);
  });
});

describe("formatFileSize", () => {
  it.each([
    [1536, "2 kB"],
    [1_572_864, "1.5 MB"],
  ])("%d bytes", (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text);
  });
});
