import { localization } from "@lumaro/localization";
import { afterEach, describe, expect, it } from "vitest";
import {
  attachmentOf,
  attachmentPart,
  formatFileSize,
  inputOf,
  inputParts,
  isEmptyInput,
  isViewableImage,
  sentFileChunk,
  sentFiles,
} from "./attachments";
import type { ConversationMessage } from "./messages";
import { fold } from "./test-replay";

afterEach(() => localization.setLocale("en"));

const report = { id: "att/1 ü", filename: "report.pdf", media_type: "application/pdf", size: 2048, title: "Q1 report" };
const photo = { id: "att2", filename: "cat.png", media_type: "image/png", size: 10, title: null };

describe("attachments in messages", () => {
  it("round-trips a record through a stored file part", () => {
    const part = attachmentPart(report);
    expect(part.url).toBe("/api/agents/attachments/att%2F1%20%C3%BC");
    expect(attachmentOf(part)).toEqual(report);
  });

  it("round-trips a record through a live file chunk folded by the chat library", async () => {
    const message = await fold([{ type: "start", messageId: "r" }, sentFileChunk(photo), { type: "finish" }]);
    expect(message!.parts.map(attachmentOf)).toEqual([photo]);
  });

  it.each([
    { name: "a text part", part: { type: "text" as const, text: "x" } },
    { name: "a file without a record", part: { type: "file" as const, mediaType: "image/png", url: "data:," } },
    {
      name: "a file with a broken record",
      part: {
        type: "file" as const,
        mediaType: "image/png",
        url: "x",
        providerMetadata: { lumaro: { attachmentId: 3 } },
      },
    },
  ])("has no record for $name", ({ part }) => {
    expect(attachmentOf(part)).toBeNull();
  });

  it("turns inputs into parts and back", () => {
    const input = { text: "  Look at these  ", attachments: [report, photo] };
    const message: ConversationMessage = { id: "u", role: "user", parts: inputParts(input) };
    expect(message.parts.map((part) => part.type)).toEqual(["file", "file", "text"]);
    expect(inputOf(message)).toEqual({ text: "Look at these", attachments: [report, photo] });
    expect(inputParts({ text: " ", attachments: [] })).toEqual([]);
  });

  it("joins a message's texts and skips files without a record", () => {
    const message: ConversationMessage = {
      id: "u",
      role: "user",
      parts: [
        { type: "text", text: " one" },
        { type: "file", mediaType: "image/png", url: "data:," },
        { type: "text", text: "two " },
      ],
    };
    expect(inputOf(message)).toEqual({ text: "one\ntwo", attachments: [] });
  });

  it.each([
    [{ text: " \n", attachments: [] }, true],
    [{ text: "", attachments: [photo] }, false],
    [{ text: "x", attachments: [] }, false],
  ])("emptiness of %o", (input, empty) => {
    expect(isEmptyInput(input)).toBe(empty);
  });

  it("collects the files the agent sent", () => {
    const messages: ConversationMessage[] = [
      { id: "u", role: "user", parts: [attachmentPart(photo)] },
      { id: "a", role: "assistant", parts: [{ type: "text", text: "Here" }, attachmentPart(report)] },
    ];
    expect(sentFiles(messages)).toEqual([report]);
  });

  it.each([
    ["image/png", true],
    ["image/webp", true],
    ["image/svg+xml", false],
    ["application/pdf", false],
  ])("%s is viewable: %s", (mediaType, viewable) => {
    expect(isViewableImage(mediaType)).toBe(viewable);
  });

  it.each([
    [0, "0 bytes"],
    [1, "1 byte"],
    [64, "64 bytes"],
    [1023, "1,023 bytes"],
    [1536, "2 kB"],
    [1_048_575, "1,024 kB"],
    [1_572_864, "1.5 MB"],
    [1_048_576, "1.0 MB"],
  ])("%d bytes read %s", (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text);
  });

  it("writes sizes the Spanish way", () => {
    localization.setLocale("es");
    expect(formatFileSize(1_572_864)).toBe("1,5 MB");
    expect(formatFileSize(1)).toBe("1 byte");
    expect(formatFileSize(158)).toBe("158 bytes");
  });
});
