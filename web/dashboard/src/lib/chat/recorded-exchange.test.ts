import type { HistoryMessage } from "@lumaro/client";
import { activityRun, historyMessage } from "@lumaro/client";
import { describe, expect, it } from "vitest";
import recording from "./fixtures/recorded-exchange.json";
import { placeThreadHelpers } from "./helper-placement";
import { resolveHelperResults } from "./helper-results";
import { historyToMessages } from "./history";
import type { ConversationMessage } from "./messages";
import { reconcileHistory } from "./reconcile";
import { stepsOf } from "./steps";
import { events, replay } from "./test-replay";

// A conversation with the local platform's scripted agent (scripts/record-exchange.ts in devplatform):
// a plain reply, then a reply with an approved app action, a helper and a failed command.
const recorded = events(recording.events);
const rows: HistoryMessage[] = recording.history.map((value) => historyMessage(value));
const userRows = rows.filter((stored) => stored.role === "user");
const sent = new Map(userRows.map((stored) => [stored.request_id!, stored.content]));
const finishedRuns = recording.finished_runs.map((value) => activityRun(value));

/** What the user sees of a message: its kind and its texts and tool calls, without step markers. */
function seen(message: ConversationMessage) {
  return {
    role: message.role,
    kind: message.metadata?.kind,
    parts: message.parts
      .filter((part) => part.type !== "step-start")
      .map((part) =>
        part.type === "dynamic-tool" ? { tool: part.toolName, id: part.toolCallId, state: part.state } : part,
      ),
  };
}

describe("a recorded exchange with the local platform", () => {
  it("replayed live, reconciles to the messages of its stored history", async () => {
    const { messages, receipts, requests } = await replay(recorded, sent);
    const canonical = historyToMessages(rows);
    const result = reconcileHistory(messages, canonical, rows, receipts, requests);
    const helperRun = recorded.find((event) => event.type === "run_start" && event.source === "job");
    expect(helperRun?.type === "run_start" && helperRun.run_id).toBeTruthy();
    const placeholder = messages.find((message) => message.metadata?.kind === "job-result");
    expect(placeholder?.id).toBe(`job-result:${helperRun?.type === "run_start" ? helperRun.run_id : ""}`);
    expect(result).toEqual([...canonical, placeholder]);
  });

  it("shows the same texts and tool calls live as stored, so nothing jumps when it is replaced", async () => {
    const { messages } = await replay(recorded, sent);
    const stored = historyToMessages(rows).filter((message) => message.metadata?.kind !== "job-result");
    const shown = messages.filter((message) => message.metadata?.kind !== "job-result");
    expect(shown.map(seen).map(({ kind, ...rest }) => ({ ...rest, kind: kind === "user" ? "user" : "reply" }))).toEqual(
      stored.map(seen),
    );
  });

  it("gives the same steps live as stored", async () => {
    const { messages, receipts } = await replay(recorded, sent);
    const stored = historyToMessages(rows);
    const texts = (list: readonly ConversationMessage[], settled: boolean) =>
      list
        .filter((message) => message.metadata?.kind === "reply")
        .flatMap((message) => stepsOf(message, { runSettled: settled }).map((step) => [step.tool, step.phase]));
    expect(texts(messages, receipts.size > 0)).toEqual(texts(stored, true));
    expect(texts(stored, true)).toEqual([
      ["composio_execute", "done"],
      ["delegate", "done"],
      ["run_command", "failed"],
    ]);
  });

  it("shows the helper once, as a card after the reply that started it", async () => {
    const { messages, receipts, requests } = await replay(recorded, sent);
    const reconciled = reconcileHistory(messages, historyToMessages(rows), rows, receipts, requests);
    const results = resolveHelperResults(reconciled, finishedRuns);
    const helper = finishedRuns.find((run) => run.source === "job")!;
    const start = recorded.find((event) => event.type === "run_start" && event.run_id === helper.run_id);
    const helperId = start?.type === "run_start" ? (start.helper_id ?? null) : null;
    expect([...results.hidden]).toEqual([`job-result:${helper.run_id}`]);
    const items = placeThreadHelpers(
      reconciled,
      [{ runId: helper.run_id, helperId, startedAt: helper.started_at, running: false, handoffRunId: null }],
      results,
    );
    const outline = items.map((item) =>
      item.kind === "helper" ? "helper" : `${item.message.role} ${item.message.metadata?.kind}`,
    );
    expect(outline).toEqual(["user user", "assistant reply", "user user", "assistant reply", "helper"]);
  });
});
