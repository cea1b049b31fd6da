import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ProblemError, createApplicationApi, type Memory, type SideChat } from "@lumaro/client";
import { MemoryEdits, type MemoryEditState } from "./edits";
import { forgetFailure, forgetMemory, restoreMemory } from "./forget";
import { originLine, sourceGroups, type ChatDirectory } from "./origin";
import { aMemory } from "./test-memories";

const side = (chat_id: string, title: string | null): SideChat => ({
  id: `ses-${chat_id}`,
  chat_id,
  title,
  created_at: "2025-07-01T00:00:00.000Z",
  updated_at: "2025-07-01T00:00:00.000Z",
  archived_at: null,
});
const chats: ChatDirectory = {
  agentName: "Ada",
  mainChatId: "main",
  sideChats: [side("trip", "Lisbon trip"), side("blank", null)],
};

describe("where a memory came from", () => {
  it.each<[string, Partial<Memory>, string]>([
    ["added by the user", { origin: "user" }, "Added by you · today"],
    ["saved by the agent", { origin: "passive" }, "Saved by Ada · today"],
    [
      "from the main chat by its id",
      { sources: [{ message_id: "m", chat_id: "main" }] },
      "Saved from: Your chat with Ada · today",
    ],
    [
      "from the main chat as null",
      { sources: [{ message_id: "m", chat_id: null }] },
      "Saved from: Your chat with Ada · today",
    ],
    [
      "the last source decides",
      {
        sources: [
          { message_id: "m", chat_id: null },
          { message_id: "n", chat_id: "trip" },
        ],
      },
      "Saved from: Lisbon trip · today",
    ],
    ["an untitled side chat", { sources: [{ message_id: "m", chat_id: "blank" }] }, "Saved from: New chat · today"],
    [
      "a chat no longer known",
      { sources: [{ message_id: "m", chat_id: "gone" }] },
      "Saved from: An earlier chat · today",
    ],
  ])("%s", (_, change, line) => {
    expect(originLine(aMemory(change), chats, "today")).toBe(line);
  });

  it("groups sources by chat, each opening at its first message", () => {
    const memory = aMemory({
      sources: [
        { message_id: "t 1", chat_id: "trip" },
        { message_id: "h1", chat_id: null },
        { message_id: "t2", chat_id: "trip" },
        { message_id: "t3", chat_id: "trip" },
        { message_id: "x", chat_id: "gone" },
      ],
    });
    expect(sourceGroups(memory, chats)).toEqual([
      { title: "Lisbon trip", href: "/chat/ses-trip?message=t%201", count: 3 },
      { title: "Your chat with Ada", href: "/home?message=h1", count: 1 },
      { title: "An earlier chat", href: null, count: 1 },
    ]);
  });
});

describe("memory edits", () => {
  let states: MemoryEditState[];
  let invalidations: number;
  let ids: number;
  const edits = (start: () => Promise<unknown> = async () => ({})) =>
    new MemoryEdits({
      start,
      invalidate: () => (invalidations += 1),
      onState: (state) => states.push(state),
      newId: () => `edit-${++ids}`,
    });
  const event = (edit_id: string, change: object = {}) => ({
    type: "memory_edit" as const,
    edit_id,
    activity: null,
    finished: false,
    changed: false,
    summary: null,
    ...change,
  });
  beforeEach(() => {
    states = [];
    invalidations = 0;
    ids = 0;
    vi.useFakeTimers();
  });
  afterEach(() => vi.useRealTimers());

  it("follows the current edit's events and reads the memories again when it changed them", () => {
    const session = edits();
    session.send("  Forget Sam ", { id: "mem-1", title: "Sam" });
    session.receive(event("edit-1", { activity: null }));
    session.receive(event("edit-1", { activity: "Removing Sam" }));
    session.receive(event("edit-1", { finished: true, changed: true, summary: "Forgot Sam." }));
    expect(states).toEqual([
      { phase: "working", activity: "Reading Sam" },
      { phase: "working", activity: "Removing Sam" },
      { phase: "done", changed: true, summary: "Forgot Sam." },
    ]);
    expect(invalidations).toBe(1);
  });

  it("ignores an older edit's events once a newer one has started", () => {
    const session = edits();
    session.send("first", null);
    session.send("second", null);
    session.receive(event("edit-1", { finished: true, changed: true, summary: "old" }));
    expect(states.at(-1)).toEqual({ phase: "working", activity: "Thinking" });
    expect(invalidations).toBe(0);
  });

  it("gives up on a slow edit and ignores its late end", () => {
    const session = edits();
    session.send("Remember I like tea", null);
    vi.advanceTimersByTime(150_000);
    session.receive(event("edit-1", { finished: true, changed: false, summary: "late" }));
    expect(states.at(-1)).toEqual({
      phase: "failed",
      summary: "This is taking longer than usual. Check back in a moment.",
    });
    expect(invalidations).toBe(1);
  });

  it.each([
    [409, "Turn on saved memories to change what it remembers."],
    [500, "Couldn't send that. Try again."],
  ])("ends as failed when the platform answers %i", async (status, summary) => {
    const session = edits(async () =>
      Promise.reject(
        new ProblemError({ type: "about:blank", status, code: "test", title: "Refused", detail: "", instance: "" }),
      ),
    );
    session.send("Forget it", null);
    await vi.waitFor(() => expect(states.at(-1)).toEqual({ phase: "failed", summary }));
  });

  it("sends nothing for blank text", () => {
    const start = vi.fn(async () => ({}));
    edits(start).send("   ", null);
    expect(start).not.toHaveBeenCalled();
    expect(states).toEqual([]);
  });
});

describe("forgetting a project", () => {
  it("collects its memories page by page, deletes it, and Undo creates the project first and its memories under the new id", async () => {
    const project = aMemory({ id: "p-1", kind: "project", title: "Garden", version: 4 });
    const children = Array.from({ length: 450 }, (_, index) =>
      aMemory({ id: `c-${index}`, title: `Plant ${index}`, project_id: "p-1" }),
    );
    const requests: string[] = [];
    const created: Record<string, unknown>[] = [];
    const api = createApplicationApi(async (address, init) => {
      const url = new URL(address, "http://platform");
      requests.push(`${init?.method ?? "GET"} ${url.pathname}${url.search}`);
      if (init?.method === "DELETE") return new Response(null, { status: 204 });
      if (init?.method === "POST") {
        const body = JSON.parse(String(init.body)) as Record<string, unknown>;
        created.push(body);
        return Response.json(aMemory({ ...(body as Partial<Memory>), id: `new-${created.length}` }), { status: 201 });
      }
      const offset = Number(url.searchParams.get("offset"));
      const limit = Number(url.searchParams.get("limit"));
      return Response.json({ items: children.slice(offset, offset + limit), limit, offset, total: children.length });
    });
    const forgotten = await forgetMemory(api, project);
    expect(requests.filter((request) => request.startsWith("GET"))).toHaveLength(3);
    expect(requests.at(-1)).toBe("DELETE /api/agents/memories/p-1?version=4");
    await restoreMemory(api, forgotten);
    expect(created).toHaveLength(451);
    expect(created[0]).toMatchObject({ kind: "project", title: "Garden" });
    expect(created.slice(1).every((body) => body.project_id === "new-1")).toBe(true);
    expect(created[450]).toMatchObject({ title: "Plant 449" });
  });
});

describe("a failed delete", () => {
  it.each([
    [409, "This memory just changed. Review it before deleting."],
    [500, "Couldn't delete this memory. Try again."],
  ])("answered %i says so", async (status, text) => {
    const api = createApplicationApi(async () =>
      Response.json(
        { type: "about:blank", title: "Refused", status, detail: "", instance: "", code: "memory.version_conflict" },
        { status, headers: { "Content-Type": "application/problem+json" } },
      ),
    );
    const failure = await forgetMemory(api, aMemory()).catch((error: unknown) => error);
    expect(forgetFailure(failure)).toBe(text);
  });
});
