import type { HistoryMessage } from "@lumaro/client";
import { describe, expect, it } from "vitest";
import { historyToMessages } from "./history";
import type { ConversationMessage, MessageMetadata } from "./messages";
import { jobResultMessage, postMessage } from "./posts";
import { includeHistoryInputs, reconcileHistory, type Receipt, type RequestState } from "./reconcile";
import { row } from "./test-fixtures";

const text = (value: string) => [{ type: "text" as const, text: value, state: "done" as const }];

function live(
  id: string,
  metadata: Partial<MessageMetadata> & Pick<MessageMetadata, "kind">,
  role: "user" | "assistant" = "assistant",
): ConversationMessage {
  return {
    id,
    role,
    metadata: { runId: null, entryIds: [], saved: false, ...metadata } as MessageMetadata,
    parts: text(id),
  };
}

const liveReply = (runId: string) => live(runId, { kind: "reply", runId });
const liveUser = (id: string, requestId?: string) =>
  live(id, { kind: "user", ...(requestId ? { requestId } : {}) }, "user");
const receipt = (run_id: string, ...entry_ids: string[]): [string, Receipt] => [run_id, { run_id, entry_ids }];
const request = (id: string, input_entry_id: string | null, run_id: string | null = null): [string, RequestState] => [
  id,
  { input_entry_id, run_id },
];

const u1 = row({ id: "u1", role: "user", run_id: "A", request_id: "q1", content: "Hi" });
const a1 = row({ id: "a1", role: "assistant", run_id: "A", content: "Hello" });
const savedExchange = historyToMessages([u1, a1]);

interface Case {
  name: string;
  current: ConversationMessage[];
  rows: HistoryMessage[];
  receipts?: [string, Receipt][];
  requests?: [string, RequestState][];
  /** The ids of the result, or "unchanged" for the very same list. */
  result: string[] | "unchanged";
}

const cases: Case[] = [
  {
    name: "a finished reply is replaced by its stored form",
    current: [liveUser("c1", "q1"), liveReply("A")],
    rows: [u1, a1],
    receipts: [receipt("A", "a1")],
    result: ["u1", "a1"],
  },
  {
    name: "a reply whose receipt names an entry not yet fetched stays live",
    current: [liveUser("c1", "q1"), liveReply("A")],
    rows: [u1, a1],
    receipts: [receipt("A", "a1", "a2")],
    result: "unchanged",
  },
  { name: "a reply without a receipt stays live", current: [liveReply("A")], rows: [u1, a1], result: "unchanged" },
  {
    name: "a receipt's entry saved under another run does not count",
    current: [liveReply("B")],
    rows: [u1, a1],
    receipts: [receipt("B", "a1")],
    result: "unchanged",
  },
  {
    name: "a message without metadata blocks",
    current: [{ id: "x", role: "assistant", parts: [] }],
    rows: [u1, a1],
    result: "unchanged",
  },
  {
    name: "a user message typed meanwhile keeps its place",
    current: [
      ...savedExchange,
      liveUser("c2", "q2"),
      live("p1", { kind: "post", entryIds: ["p1"], origin: { source: "task", label: null }, at: "now" }),
    ],
    rows: [u1, a1, row({ id: "p1", role: "custom", custom_type: "post", source: "task", content: "Reminder" })],
    requests: [request("q2", null)],
    result: ["u1", "a1", "c2", "p1"],
  },
  {
    name: "a user message typed last stays last",
    current: [liveReply("A"), liveUser("c2", "q2")],
    rows: [u1, a1],
    receipts: [receipt("A", "a1")],
    result: ["u1", "a1", "c2"],
  },
  {
    name: "a sent message whose input the platform stored is dropped for the stored one",
    current: [liveUser("c1", "q9"), liveReply("A")],
    rows: [u1, a1],
    receipts: [receipt("A", "a1")],
    requests: [request("q9", "u1", "A")],
    result: ["u1", "a1"],
  },
  {
    name: "a post without run waits for its stored row",
    current: [live("p1", { kind: "post", entryIds: ["p1"], origin: { source: "chat", label: null }, at: "now" })],
    rows: [u1, a1],
    result: "unchanged",
  },
  {
    name: "a saved message partly in the window blocks",
    current: historyToMessages([u1, a1, row({ id: "a2", role: "assistant", run_id: "A", content: "More" })]),
    rows: [u1, a1],
    result: "unchanged",
  },
  {
    name: "an older message out of the window is kept before it",
    current: [
      ...historyToMessages([row({ id: "o1", role: "assistant", run_id: "O", content: "Old" })]),
      liveUser("c1", "q1"),
      liveReply("A"),
    ],
    rows: [u1, a1],
    receipts: [receipt("A", "a1")],
    result: ["o1", "u1", "a1"],
  },
  {
    name: "a saved message absent after a present one blocks",
    current: [
      ...savedExchange,
      ...historyToMessages([row({ id: "o1", role: "assistant", run_id: "O", content: "Gone" })]),
    ],
    rows: [u1, a1],
    result: "unchanged",
  },
  {
    name: "a helper's live result stays at the end",
    current: [jobResultMessage("H", "Research", () => "now"), liveReply("A")],
    rows: [u1, a1],
    receipts: [receipt("A", "a1")],
    result: ["u1", "a1", "job-result:H"],
  },
  {
    name: "the same messages leave the list as it was",
    current: historyToMessages([u1, a1]),
    rows: [u1, a1],
    result: "unchanged",
  },
];

function reconciled({ current, rows, receipts = [], requests = [] }: Case) {
  return reconcileHistory(current, historyToMessages(rows), rows, new Map(receipts), new Map(requests));
}

describe("reconciliation with stored history", () => {
  it.each(cases)("$name", (testCase) => {
    const result = reconciled(testCase);
    if (testCase.result === "unchanged") expect(result).toBe(testCase.current);
    else expect(result.map((message) => message.id)).toEqual(testCase.result);
  });

  it("replaces a live reminder post by its stored form instead of dropping it", () => {
    const post = postMessage({
      type: "post",
      chat_id: "c",
      run_id: null,
      id: "p1",
      source: "reminder",
      label: "Water plants",
      text: "Water the plants",
      attachments: [],
    });
    const rows = [
      row({
        id: "p1",
        role: "custom",
        custom_type: "post",
        source: "reminder",
        label: "Water plants",
        content: "Water the plants",
      }),
    ];
    const result = reconcileHistory([post], historyToMessages(rows), rows, new Map(), new Map());
    expect(result).toHaveLength(1);
    expect(result[0]).toMatchObject({
      id: "p1",
      metadata: { kind: "post", saved: true, origin: { source: "reminder" } },
      parts: text("Water the plants"),
    });
  });

  it("counts a long reply cut by the window's edge as older than the window, and shows it once", () => {
    // The window of the newest rows starts inside the old reply: its first rows fell out of it.
    const oldRows = [
      row({ id: "o1", role: "user", run_id: "O", content: "Plan my week" }),
      row({ id: "x1", role: "assistant", run_id: "O", content: "Monday: gym." }),
      row({ id: "x2", role: "assistant", run_id: "O", content: "Tuesday: rest." }),
      row({ id: "x3", role: "assistant", run_id: "O", content: "Wednesday: swim." }),
    ];
    const window = [oldRows[3]!, u1, a1];
    const current = [...historyToMessages(oldRows), liveUser("c1", "q1"), liveReply("A")];
    const result = reconcileHistory(
      current,
      historyToMessages(window),
      window,
      new Map([receipt("A", "a1")]),
      new Map(),
    );
    expect(result.map((message) => message.id)).toEqual(["o1", "x1", "u1", "a1"]);
    expect(result[1]!.parts).toEqual([...text("Monday: gym."), ...text("Tuesday: rest."), ...text("Wednesday: swim.")]);
  });

  const x = ["x1", "x2", "x3"].map((id) => row({ id, role: "assistant", run_id: "O", content: id }));
  const other = row({ id: "n1", role: "user", content: "Unrelated" });
  it.each([
    { name: "a hole inside the window", window: [x[0]!, x[2]!, u1, a1] },
    { name: "missing first rows, but the window starts before the rest", window: [other, x[1]!, x[2]!, u1, a1] },
    { name: "missing last rows", window: [x[0]!, u1, a1] },
  ])("still blocks on a saved message with $name", ({ window }) => {
    const current = [...historyToMessages(x), liveUser("c1", "q1"), liveReply("A")];
    expect(reconcileHistory(current, historyToMessages(window), window, new Map([receipt("A", "a1")]), new Map())).toBe(
      current,
    );
  });
});

describe("stored user messages not yet shown", () => {
  const canonical = historyToMessages([
    u1,
    a1,
    row({ id: "u2", role: "user", run_id: "B", request_id: "q2", content: "More" }),
    row({ id: "b1", role: "assistant", run_id: "B", content: "Sure" }),
  ]);

  it.each([
    {
      name: "each goes before the reply of its run",
      current: [liveReply("A"), liveReply("B")],
      ids: ["u1", "A", "u2", "B"],
    },
    {
      name: "one already shown by its request is not added",
      current: [liveUser("c1", "q1"), liveReply("A")],
      ids: ["c1", "A", "u2"],
    },
    { name: "one with nothing after it goes last", current: [], ids: ["u1", "u2"] },
    {
      name: "one goes before a stored message that follows it",
      current: historyToMessages([a1]),
      ids: ["u1", "a1", "u2"],
    },
  ])("$name", ({ current, ids }) => {
    expect(includeHistoryInputs(current, canonical, new Map()).map((message) => message.id)).toEqual(ids);
  });

  it("finds the run of a message through its request", () => {
    const stored = historyToMessages([row({ id: "u3", role: "user", request_id: "q3", content: "Later" })]);
    const result = includeHistoryInputs([liveReply("A"), liveReply("C")], stored, new Map([request("q3", "u3", "C")]));
    expect(result.map((message) => message.id)).toEqual(["A", "u3", "C"]);
  });

  it("leaves the list as it was when every input is shown", () => {
    const current = historyToMessages([u1, a1]);
    expect(includeHistoryInputs(current, current, new Map())).toBe(current);
  });
});
