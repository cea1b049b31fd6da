import { describe, expect, it } from "vitest";
import { POLL_MS, POLL_WINDOW_MS, nextPoll } from "./deletion";

describe("polling the account deletion", () => {
  it.each([
    ["a deletion under way opens a window", "deleting", 0, 5000, POLL_MS, 5000],
    ["a deletion inside its window", "deleting", 1000, 1000 + POLL_WINDOW_MS - 1, POLL_MS, 1000],
    ["a deletion past its window", "deleting", 1000, 1000 + POLL_WINDOW_MS, false, 1000],
    ["any other status closes the window", "failed", 1000, 2000, false, 0],
    ["no answer closes the window", undefined, 1000, 2000, false, 0],
  ] as const)("%s", (_case, status, start, now, poll, startAfter) => {
    const window = { start };
    expect(nextPoll(status, window, now)).toBe(poll);
    expect(window.start).toBe(startAfter);
  });
});
