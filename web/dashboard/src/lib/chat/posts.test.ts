import { describe, expect, it } from "vitest";
import type { ConversationMessage } from "./messages";
import { jobResultMessage, place, postMessage } from "./posts";

const at = () => "2026-01-01T00:00:00.000Z";
const post = (id: string, runId: string | null, text = "News") =>
  postMessage(
    { type: "post", chat_id: "c", run_id: runId, id, source: "task", label: "Daily", text, attachments: [] },
    at,
  );
const liveReply = (runId: string, saved = false): ConversationMessage => ({
  id: runId,
  role: "assistant",
  metadata: { kind: "reply", runId, entryIds: [], saved },
  parts: [],
});

describe("live posts and helper results", () => {
  it("makes a post from its event", () => {
    expect(post("p1", "r1")).toEqual({
      id: "p1",
      role: "assistant",
      metadata: {
        kind: "post",
        runId: "r1",
        entryIds: ["p1"],
        saved: false,
        origin: { source: "task", label: "Daily" },
        at: at(),
      },
      parts: [{ type: "text", text: "News", state: "done" }],
    });
    expect(post("p2", null, "  ").parts).toEqual([]);
  });

  it("makes an empty placeholder for a helper's result", () => {
    expect(jobResultMessage("h1", "Research", at)).toEqual({
      id: "job-result:h1",
      role: "assistant",
      metadata: {
        kind: "job-result",
        helper: "Research",
        helperRunId: "h1",
        at: at(),
        runId: "h1",
        entryIds: [],
        saved: false,
      },
      parts: [],
    });
  });

  it.each([
    {
      name: "a new post is appended",
      current: [liveReply("r0")],
      message: post("p1", null),
      ids: ["r0", "p1"],
      same: false,
    },
    {
      name: "a repeated post is dropped",
      current: [post("p1", "r1")],
      message: post("p1", "r1"),
      ids: ["p1"],
      same: true,
    },
    {
      name: "a post sharing an entry with a post of its run is dropped",
      current: [{ ...post("p1", "r1"), id: "stored" }],
      message: post("p1", "r1"),
      ids: ["stored"],
      same: true,
    },
    {
      name: "a run's post replaces its live reply",
      current: [liveReply("r1"), liveReply("r2")],
      message: post("p1", "r1"),
      ids: ["p1", "r2"],
      same: false,
    },
    {
      name: "a run's post leaves a saved reply alone",
      current: [liveReply("r1", true)],
      message: post("p1", "r1"),
      ids: ["r1", "p1"],
      same: false,
    },
    {
      name: "a message already present is not added",
      current: [jobResultMessage("h", null, at)],
      message: jobResultMessage("h", null, at),
      ids: ["job-result:h"],
      same: true,
    },
  ])("$name", ({ current, message, ids, same }) => {
    const result = place(current, message);
    expect(result.map((m) => m.id)).toEqual(ids);
    expect(result === current).toBe(same);
  });
});
