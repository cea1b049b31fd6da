import { describe, expect, it } from "vitest";
import { loanDocument } from "./fixtures.support";
import { readInteractiveDocument } from "./read-document";

const encode = (text: string) => new TextEncoder().encode(text);

describe("reading an interactive answer", () => {
  it("reads a valid document", () => {
    expect(readInteractiveDocument(encode(JSON.stringify(loanDocument()))).title).toBe("Loan calculator");
  });

  it.each<[string, Uint8Array, string]>([
    [
      "a file one byte over the limit",
      new Uint8Array(131_073).fill(0x20),
      "This interactive answer exceeds the supported size.",
    ],
    ["invalid UTF-8", Uint8Array.of(0x7b, 0xff, 0x7d), "The interactive answer is not valid UTF-8 text."],
    ["text that is not JSON", encode("{version: 1}"), "The interactive answer is not valid JSON."],
    [
      "a document the schema refuses",
      encode(JSON.stringify({ ...loanDocument(), version: 2 })),
      "surface.version: expected 1",
    ],
  ])("refuses %s", (_name, bytes, message) => {
    expect(() => readInteractiveDocument(bytes)).toThrow(message);
  });
});
