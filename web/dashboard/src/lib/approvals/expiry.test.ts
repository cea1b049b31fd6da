import { describe, expect, it } from "vitest";
import { expiryText, isExpired, shortSpan, waitedText } from "./expiry";

const NOW = Date.parse("2026-03-01T10:00:00.000Z");
const at = (ms: number) => new Date(NOW + ms).toISOString();

describe("approval times", () => {
  it.each([
    { ms: 59_999, text: "under a minute" },
    { ms: 90_000, text: "1 min" },
    { ms: 3_599_999, text: "59 min" },
    { ms: 3_600_000, text: "1 h" },
    { ms: 25 * 3_600_000, text: "1 d" },
    { ms: 72 * 3_600_000 - 1, text: "2 d" },
  ])("$ms ms reads $text", ({ ms, text }) => {
    expect(shortSpan(ms)).toBe(text);
  });

  it.each([
    { status: "pending", expires: at(90_000), expired: false, text: "Expires in 1 min" },
    { status: "pending", expires: at(25 * 3_600_000), expired: false, text: "Expires in 1 d" },
    { status: "pending", expires: at(0), expired: true, text: "Expired" },
    { status: "expired", expires: at(60_000), expired: true, text: "Expired" },
  ] as const)("$status until $expires: $text", ({ status, expires, expired, text }) => {
    const approval = { status, expires_at: expires };
    expect(isExpired(approval, NOW)).toBe(expired);
    expect(expiryText(approval, NOW)).toBe(text);
  });

  it("says just now for a wait under a minute, else the span", () => {
    expect(waitedText(at(-30_000), NOW)).toBe("just now");
    expect(waitedText(at(-5 * 60_000), NOW)).toBe("5 min");
  });
});
