import { Chat } from "@ai-sdk/react";
import { historyMessage, type HistoryMessage } from "@lumaro/client";
import { describe, expect, it } from "vitest";
import { AgentChatTransport } from "./chat-transport";
import recording from "./fixtures/recorded-exchange.json";
import { historyToMessages } from "./history";
import { harness, settle } from "./hub-harness";
import type { ConversationMessage } from "./messages";
import { reconcileHistory } from "./reconcile";
import { withRequestIds } from "./submitted-inputs";

// The recorded exchange with the local platform (see recorded-exchange.test.ts), this time streamed through the
// hub and the chat transport into the chat library, as the conversation receives it.
const rows: HistoryMessage[] = recording.history.map((value) => historyMessage(value));
type Recorded = { type: string; status?: string; request_id?: string };
const events = recording.events as Recorded[];

async function until(condition: () => boolean) {
  for (let i = 0; i < 100 && !condition(); i++) await settle();
  expect(condition()).toBe(true);
}

describe("a recorded exchange streamed through the hub", () => {
  it("gives messages that reconcile to those of its stored history", async () => {
    const h = harness(async () => null);
    h.hub.start();
    h.connection().onOpen();
    const requests = events
      .filter((event) => event.type === "request_state" && event.status === "queued")
      .map((event) => event.request_id!);
    const texts = new Map(rows.filter((row) => row.role === "user").map((row) => [row.request_id!, row.content]));
    let sent = 0;
    const transport = new AgentChatTransport(h.hub, {
      send: async (chatId) => ({ chat_id: chatId, request_id: requests[sent++]! }),
    });
    const chat = new Chat<ConversationMessage>({ id: recording.chat_id, transport });

    for (const event of events) {
      if (event.type === "request_state" && event.status === "queued") {
        const before = sent;
        void chat.sendMessage({
          text: texts.get(event.request_id!)!,
          metadata: { kind: "user", runId: null, entryIds: [], saved: false },
        });
        await until(() => sent === before + 1 && h.hub.submittedInputs().length === sent);
      }
      h.send(event);
      await settle();
    }
    // The second reply ends with the agent's failure.
    await until(() => chat.status === "error");
    expect(chat.error?.message).toBe("The agent could not finish this task.");

    const current = withRequestIds(chat.messages, h.hub.submittedInputs());
    const receipts = new Map(h.hub.receipts().map((receipt) => [receipt.run_id, receipt]));
    const states = new Map(h.hub.requestStates().map((state) => [state.request_id, state]));
    const canonical = historyToMessages(rows);
    expect(current.map((message) => message.role)).toEqual(["user", "assistant", "user", "assistant"]);
    expect(reconcileHistory(current, canonical, rows, receipts, states)).toEqual(canonical);
    expect(h.hub.liveRuns()).toEqual([]);
    expect(h.hub.runLog(recording.finished_runs.find((run) => run.source === "job")!.run_id)).toMatchObject({
      ended: true,
      steps: [{}, {}],
    });
  });
});
