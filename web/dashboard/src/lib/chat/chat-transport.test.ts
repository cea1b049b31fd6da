import type { Accepted } from "@lumaro/client";
import { Chat } from "@ai-sdk/react";
import { describe, expect, it } from "vitest";
import { AgentChatTransport } from "./chat-transport";
import type { BatchClock } from "./chunk-batch";
import { harness, requestState, runEvents, settle } from "./hub-harness";
import type { ConversationMessage } from "./messages";
import { prepareResume } from "./resume";

const r1 = runEvents("c1", "r1");

async function until(condition: () => boolean) {
  for (let i = 0; i < 50 && !condition(); i++) await settle();
  expect(condition()).toBe(true);
}

/** A batch clock the test runs by hand. */
class ManualClock implements BatchClock {
  private due: (() => void)[] = [];
  request(run: () => void): unknown {
    this.due.push(run);
    return run;
  }
  cancel(handle: unknown): void {
    this.due = this.due.filter((run) => run !== handle);
  }
  /** Ends the current batch. */
  next(): void {
    const due = this.due;
    this.due = [];
    for (const run of due) run();
  }
}

/** A conversation of the chat library over the transport and a hub fed by hand. */
function conversation(
  acknowledge: (chatId: string) => Accepted = () => ({ chat_id: "c1", request_id: "1-1" }),
  batches?: BatchClock,
) {
  const h = harness();
  h.hub.start();
  h.connection().onOpen();
  const sent: unknown[] = [];
  const transport = new AgentChatTransport(h.hub, {
    send: async (chatId, input, messageId) => {
      sent.push({ chatId, input, messageId });
      return acknowledge(chatId);
    },
    batches,
  });
  const chat = new Chat<ConversationMessage>({ id: "c1", transport });
  const texts = () =>
    chat.messages
      .filter((message) => message.role === "assistant")
      .map((message) => message.parts.map((part) => (part.type === "text" ? part.text : "")).join(""));
  return { h, chat, transport, sent, texts };
}

describe("the chat transport", () => {
  it("sends the message once and streams its run's reply into one message", async () => {
    const { h, chat, transport, sent, texts } = conversation();
    void chat.sendMessage({ text: "  Hello  " });
    await until(() => sent.length === 1);
    expect(sent).toEqual([
      { chatId: "c1", input: { text: "Hello", attachments: [] }, messageId: chat.messages[0]!.id },
    ]);
    // Events of the run that arrive before the acknowledgement names it are not lost.
    h.send(
      requestState("c1", "1-1", "queued"),
      r1.start(),
      r1.delta("Hi"),
      requestState("c1", "1-1", "assigned", "r1", "e0"),
    );
    h.send(
      r1.delta(" there"),
      r1.responseEnd("e1"),
      runEvents("c1", "r9").delta("other run"),
      r1.end(),
      r1.persisted(["e1"]),
    );
    await until(() => chat.status === "ready");
    expect(texts()).toEqual(["Hi there"]);
    expect(transport.isStreaming).toBe(false);
  });

  it("applies the deltas that arrive together as one update, every word in order", async () => {
    const clock = new ManualClock();
    const { h, chat, texts } = conversation(undefined, clock);
    void chat.sendMessage({ text: "Count" });
    await settle();
    const words = (from: number, to: number) => Array.from({ length: to - from }, (_, i) => ` w${from + i}`);
    const deltas = (from: number, to: number) => words(from, to).map((word) => r1.delta(word));
    h.send(requestState("c1", "1-1", "assigned", "r1", "e0"), r1.start(), ...deltas(0, 60));
    h.send(r1.toolStart("t1", "web_search"), r1.toolEnd("t1"), ...deltas(60, 100));
    // The run's start went at once; the words that came right after it wait, and then go at once.
    for (let i = 0; i < 5; i++) await settle();
    expect(texts().join("")).toBe("");
    clock.next();
    await until(() => texts()[0]!.endsWith(" w99"));
    h.send(...deltas(100, 120), r1.end(), r1.persisted(["e1"]));
    await until(() => chat.status === "ready");
    const reply = chat.messages.at(-1)!;
    expect(reply.parts.flatMap((part) => (part.type === "text" ? [part.text] : []))).toEqual([
      words(0, 60).join(""),
      words(60, 120).join(""),
    ]);
    expect(reply.parts.map((part) => part.type).filter((type) => type !== "step-start")).toEqual([
      "text",
      "dynamic-tool",
      "text",
    ]);
  });

  it.each([
    {
      name: "unanswered",
      states: [requestState("c1", "1-1", "unanswered")],
      error: "The agent could not answer this message.",
    },
    {
      name: "unanswered with the platform's reason",
      states: [{ ...requestState("c1", "1-1", "unanswered"), error: "The platform restarted before answering." }],
      error: "The platform restarted before answering.",
    },
    {
      name: "acknowledged by another chat",
      acknowledge: () => ({ chat_id: "c2", request_id: "1-1" }),
      states: [],
      error: "The message acknowledgement belongs to another conversation.",
    },
  ])("fails the reply when the message is $name", async ({ states, error, acknowledge }) => {
    const { h, chat } = conversation(acknowledge);
    void chat.sendMessage({ text: "Hello" });
    await settle();
    h.send(...states);
    await until(() => chat.status === "error");
    expect(chat.error?.message).toBe(error);
  });

  it("fails an unconfirmed delivery found by polling", async () => {
    const { h, chat } = conversation();
    void chat.sendMessage({ text: "Hello" });
    await settle();
    h.hub.receiveRequest({
      request_id: "1-1",
      chat_id: "c1",
      run_id: null,
      input_entry_id: null,
      source: null,
      label: null,
      error: null,
      status: "unknown",
      reason: "unknown_or_expired",
    });
    await until(() => chat.status === "error");
    expect(chat.error?.message).toBe(
      "The message's delivery could not be confirmed. Check your conversation before sending it again.",
    );
  });

  it("refuses to send an empty message", async () => {
    const { transport } = conversation();
    const message: ConversationMessage = { id: "m1", role: "user", parts: [{ type: "text", text: "   " }] };
    await expect(transport.sendMessages({ chatId: "c1", messages: [message], abortSignal: undefined })).rejects.toThrow(
      "There is no message to send.",
    );
  });

  const approval = {
    type: "approval",
    id: "a1",
    chat_id: "c1",
    delivery_chat_id: null,
    tool_call_id: "t1",
    tool_name: "send_email",
    status: "pending",
    arguments: {},
    action: { name: "gmail:send", app: "gmail", category: "send", scope: {}, can_remember: false },
    expires_at: "2026-01-01T00:10:00.000Z",
  };
  it.each([
    { name: "after two deltas", before: [], approve: false, tools: 0 },
    {
      name: "with a tool the user approved",
      before: [r1.toolStart("t1", "send_email"), approval],
      approve: true,
      tools: 1,
    },
  ])("shows a resumed reply once after a reset $name", async ({ before, approve, tools }) => {
    const { h, chat, transport, texts } = conversation();
    void chat.sendMessage({ text: "Hello" });
    await settle();
    h.send(requestState("c1", "1-1", "assigned", "r1", "e0"), r1.start(), r1.delta("Hel"), r1.delta("lo"), ...before);
    await until(() => texts()[0] === "Hello");
    if (approve) {
      await until(() =>
        chat.messages.at(-1)!.parts.some((part) => part.type === "dynamic-tool" && part.state === "approval-requested"),
      );
      await chat.addToolApprovalResponse({ id: "a1", approved: true });
    }
    h.connection().onError();
    h.timers.fire();
    h.connection().onOpen();
    await until(() => chat.status === "ready");
    const followed = transport.resumable("c1");
    expect(followed).toEqual({ kind: "request", requestId: "1-1" });
    chat.messages = prepareResume(chat.messages, "r1");
    void chat.resumeStream();
    await until(() => chat.status === "streaming");
    h.send(r1.delta(" world"), r1.end(), r1.persisted(["e1"]));
    await until(() => chat.status === "ready");
    expect(texts()).toEqual(["Hello world"]);
    expect(chat.messages.at(-1)!.parts.filter((part) => part.type === "dynamic-tool")).toHaveLength(tools);
  });

  it("resumes the chat's live run when no sent message is pending", () => {
    const { h, transport } = conversation();
    h.send(r1.start("task"), r1.delta("Daily summary"));
    expect(transport.resumable("c1")).toMatchObject({ kind: "run", runId: "r1" });
    h.send(r1.end());
    expect(transport.resumable("c1")).toBeNull();
  });
});

describe("readying a resumed run", () => {
  it("replaces the run's partial reply by an empty one at the end, and leaves earlier replies alone", () => {
    const earlier: ConversationMessage = { id: "r0", role: "assistant", parts: [{ type: "text", text: "Earlier" }] };
    const partial: ConversationMessage = { id: "r1", role: "assistant", parts: [{ type: "text", text: "Hel" }] };
    const user: ConversationMessage = { id: "u1", role: "user", parts: [{ type: "text", text: "Hi" }] };
    expect(prepareResume([earlier, partial, user], "r1").map((message) => [message.id, message.parts.length])).toEqual([
      ["r0", 1],
      ["u1", 1],
      ["r1", 0],
    ]);
  });
});
