import { describe, expect, it } from "vitest";
import { askedText, originNote } from "./origin-texts";

const NOW = Date.parse("2026-03-01T10:00:00.000Z");
const fiveMinutesAgo = "2026-03-01T09:55:00.000Z";

describe("approval origin texts", () => {
  it.each([
    {
      chat: "cron:job-1",
      delivery: null,
      note: "From a scheduled task",
      asked: "From a scheduled task, asked 5 minutes ago",
    },
    {
      chat: "integration:gmail",
      delivery: null,
      note: "From a connected app",
      asked: "From a connected app, asked 5 minutes ago",
    },
    { chat: "heartbeat:x", delivery: null, note: "From a check-in", asked: "From a check-in, asked 5 minutes ago" },
    { chat: "ideas:x", delivery: null, note: "From Ideas", asked: "From Ideas, asked 5 minutes ago" },
    { chat: "home-1", delivery: null, note: null, asked: "From your conversation, asked 5 minutes ago" },
    { chat: "side-1", delivery: "home-1", note: null, asked: "From your conversation, asked 5 minutes ago" },
    { chat: "cron:relay:side-1", delivery: null, note: null, asked: "From an earlier chat, asked 5 minutes ago" },
  ])("$chat", ({ chat, delivery, note, asked }) => {
    const approval = { chat_id: chat, delivery_chat_id: delivery, created_at: fiveMinutesAgo };
    expect(originNote(approval)).toBe(note);
    expect(askedText(approval, "home-1", NOW)).toBe(asked);
  });
});
