import { describe, expect, it } from "vitest";
import { MAX_HIGHLIGHTED_CHARS, highlightLanguage } from "./TextView";

describe("which texts are coloured", () => {
  it.each([
    { what: "short source code", chars: 40, extension: "py", language: "py" },
    { what: "source code at the limit", chars: MAX_HIGHLIGHTED_CHARS, extension: "py", language: "py" },
    { what: "source code past the limit", chars: MAX_HIGHLIGHTED_CHARS + 1, extension: "py", language: null },
    { what: "an 88 KiB source file", chars: 88 * 1024, extension: "py", language: null },
    { what: "a log", chars: 40, extension: "log", language: null },
    { what: "a file without an extension", chars: 40, extension: null, language: null },
  ])("$what: $language", ({ chars, extension, language }) => {
    expect(highlightLanguage("x".repeat(chars), extension)).toBe(language);
  });
});
