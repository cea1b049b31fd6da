// @vitest-environment node
import { Chat } from "@ai-sdk/react";
import { AuthSession } from "@lumaro/auth";
import { createApplicationApi } from "@lumaro/client";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  approvedTokenHash,
  memoryStorage,
  setFaults,
  startPlatform,
  type Platform,
} from "../../../packages/auth/test/platform";
import { createApplicationRequest } from "./application-request";
import { createApplicationStream } from "./application-stream";
import { AgentChatTransport } from "../../../dashboard/src/lib/chat/chat-transport";
import { StreamConnectionStore } from "../../../dashboard/src/lib/chat/connection-store";
import { historyToMessages } from "../../../dashboard/src/lib/chat/history";
import type { ConversationMessage } from "../../../dashboard/src/lib/chat/messages";
import { reconcileHistory } from "../../../dashboard/src/lib/chat/reconcile";
import { prepareResume } from "../../../dashboard/src/lib/chat/resume";
import { RunRecovery } from "../../../dashboard/src/lib/chat/run-recovery";
import { ChatStreamHub } from "../../../dashboard/src/lib/chat/stream-hub";
import { streamSync } from "../../../dashboard/src/lib/chat/stream-sync";
import { withRequestIds } from "../../../dashboard/src/lib/chat/submitted-inputs";

let platform: Platform;
beforeAll(async () => {
  platform = await startPlatform({ faults: true, stepMs: 120 });
}, 30_000);
afterAll(() => platform?.dispose());

async function until(condition: () => boolean, what: string, limitMs = 20_000): Promise<void> {
  for (let waited = 0; !condition(); waited += 25) {
    if (waited > limitMs) throw new Error(`never happened: ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

function textOf(message: ConversationMessage | undefined): string {
  return message?.parts.map((part) => (part.type === "text" ? part.text : "")).join("") ?? "";
}

describe("a reply across a dropped connection and a restart of the platform", () => {
  it("ends, after reconnection and recovery, as the stored history, with no text lost or doubled", async () => {
    const auth = new AuthSession({ url: platform.url, publishableKey: platform.key, storage: memoryStorage() });
    await auth.verifyOneTimeToken(await approvedTokenHash(platform, "stream@example.com"));
    const request = createApplicationRequest(platform.url, auth, fetch, () => "en");
    const api = createApplicationApi(request);
    const created = await request("/api/agents", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: "{}",
    });
    expect(created.status).toBe(201);
    const home = await api.getHomeChat();

    // The connection the hub opens first is cut after eight events; later ones are not.
    await setFaults(platform, { stream_drop_after: 8 });
    const connection = new StreamConnectionStore();
    const hub = new ChatStreamHub(
      "/api/agents/stream",
      async (runId) => (await api.getActivityRun(runId)).source,
      connection.wrap(createApplicationStream(request)),
    );
    const recovery = new RunRecovery(hub, (runId) => api.getActivityRun(runId));
    let resets = 0;
    hub.subscribeAll(streamSync(() => undefined, { schedule: () => ((resets += 1), recovery.schedule()) }));
    hub.start();
    await until(() => connection.get() === "live", "the first connection");
    await setFaults(platform, {});

    const transport = new AgentChatTransport(hub, {
      send: (chatId, input, messageId) => api.sendChatMessage(chatId, { text: input.text, client_id: messageId }),
    });
    const chat = new Chat<ConversationMessage>({ id: home.chat_id, transport });
    const reply = () => chat.messages.find((message) => message.role === "assistant");
    const said = "Please tell me about the weather in the mountains this week and then slow down and write a file";
    void chat.sendMessage({ text: said, metadata: { kind: "user", runId: null, entryIds: [], saved: false } });

    await until(() => connection.get() === "reconnecting", "the dropped connection");
    await until(() => resets === 1, "the reconnection");
    const runId = hub.submittedInputs()[0] && hub.requestState(hub.submittedInputs()[0]!.requestId)?.run_id;
    expect(runId).toBeTruthy();
    await until(() => chat.status === "ready", "the reply closed by the reset");

    // The conversation resumes the reply, which goes on streaming; the platform stops once its first segment is saved.
    chat.messages = prepareResume(chat.messages, runId!);
    void chat.resumeStream();
    await until(
      () => hub.liveRuns().some((run) => run.runId === runId && run.waitingFor?.startsWith("Thinking") === true),
      "the first segment saved",
    );
    expect(textOf(reply()).match(/You said:/g)).toHaveLength(1);
    await platform.stop();
    await platform.start();
    await until(() => resets === 2, "the reconnection after the restart");
    await until(() => hub.receipts().some((receipt) => receipt.run_id === runId), "the recovered receipt");
    await until(() => chat.status !== "streaming" && chat.status !== "submitted", "the reply closed");

    const rows = (await api.listChatHistory(home.id)).items;
    const current = withRequestIds(chat.messages, hub.submittedInputs());
    hub.reconcileInputs(home.chat_id, rows);
    const canonical = historyToMessages(rows);
    const receipts = new Map(hub.receipts().map((receipt) => [receipt.run_id, receipt]));
    const requests = new Map(hub.requestStates().map((state) => [state.request_id, state]));
    const shown = reconcileHistory(current, canonical, rows, receipts, requests);
    hub.stop();
    recovery.stop();

    expect(shown).toEqual(canonical);
    const storedText = rows
      .filter((row) => row.role === "assistant")
      .map((row) => row.content)
      .join("");
    expect(storedText.match(/You said:/g)).toHaveLength(1);
    expect(shown.map((message) => message.role)).toEqual(["user", "assistant"]);
    expect(textOf(shown[1])).toBe(storedText);
    expect(hub.liveRuns()).toEqual([]);
  }, 60_000);
});
