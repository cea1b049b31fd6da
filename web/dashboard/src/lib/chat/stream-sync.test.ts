import { describe, expect, it, vi } from "vitest";
import type { PlatformEvent } from "@lumaro/client";
import { streamSync } from "./stream-sync";

const runStart = (source: "chat" | "task"): PlatformEvent => ({
  type: "run_start",
  chat_id: "c1",
  run_id: "r1",
  source,
  label: null,
  task: null,
  helper_id: null,
});

describe("the query cache kept in step with the stream", () => {
  // A scheduled task's first run makes its side chat on the platform: the
  // sidebar's list must learn of it as the run starts, not when it ends.
  it.each([
    { source: "task" as const, sideChatsRead: true },
    { source: "chat" as const, sideChatsRead: false },
  ])("a $source run's start reads the side chat list again: $sideChatsRead", ({ source, sideChatsRead }) => {
    const invalidate = vi.fn();
    streamSync(invalidate, { schedule: vi.fn() }).onEvent(runStart(source));
    expect(invalidate.mock.calls.some(([key]) => key === "side-chats")).toBe(sideChatsRead);
    expect(invalidate).toHaveBeenCalledWith("activity");
  });
});
