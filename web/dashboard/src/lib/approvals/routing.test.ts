import { describe, expect, it } from "vitest";
import { approvalBelongsTo, approvalConversation, approvalOrigin } from "./routing";

describe("approval routing", () => {
  it.each([
    { origin: "chat-1", delivery: null, conversation: "chat-1", kind: "chat" },
    { origin: "chat-1", delivery: "side-2", conversation: "side-2", kind: "chat" },
    { origin: "cron:job-1", delivery: null, conversation: null, kind: "task" },
    { origin: "cron:job-1", delivery: "side-2", conversation: "side-2", kind: "task" },
    { origin: "cron:relay:side-3", delivery: null, conversation: "side-3", kind: "chat" },
    { origin: "integration:gmail", delivery: null, conversation: null, kind: "app" },
    { origin: "heartbeat:daily", delivery: null, conversation: null, kind: "checkIn" },
    { origin: "ideas:batch", delivery: null, conversation: null, kind: "ideas" },
    { origin: "chat-1", delivery: "", conversation: "chat-1", kind: "chat" },
  ])("$origin delivered to $delivery goes to $conversation ($kind)", ({ origin, delivery, conversation, kind }) => {
    expect(approvalConversation(origin, delivery)).toBe(conversation);
    expect(approvalOrigin(origin)).toBe(kind);
  });

  it.each([
    { origin: "cron:job-1", delivery: null, chat: "home", isHome: true, shown: true },
    { origin: "cron:job-1", delivery: null, chat: "side-2", isHome: false, shown: false },
    { origin: "cron:relay:side-3", delivery: null, chat: "side-3", isHome: false, shown: true },
    { origin: "cron:relay:side-3", delivery: null, chat: "home", isHome: true, shown: false },
    { origin: "chat-1", delivery: "home", chat: "chat-1", isHome: false, shown: false },
    { origin: "chat-1", delivery: "home", chat: "home", isHome: true, shown: true },
  ])("$origin belongs to $chat: $shown", ({ origin, delivery, chat, isHome, shown }) => {
    expect(approvalBelongsTo(origin, delivery, chat, isHome)).toBe(shown);
  });
});
