import { describe, expect, it, vi } from "vitest";
import type { SideChat } from "@lumaro/client";
import { SideChatAction, type SideChatActionPorts } from "./side-chat-action";

const chat = (over: Partial<SideChat> = {}): SideChat => ({
  id: "s-1",
  chat_id: "c-1",
  title: null,
  created_at: "2026-01-01T00:00:00Z",
  updated_at: "2026-01-01T00:00:00Z",
  archived_at: null,
  ...over,
});

function ports(over: Partial<SideChatActionPorts> = {}) {
  let ids = 0;
  const base: SideChatActionPorts = {
    create: vi.fn(async () => chat({ id: `s-new-${++ids}`, chat_id: `c-new-${ids}` })),
    find: vi.fn(async (chatId: string) => (chatId === "c-1" ? chat() : null)),
    restore: vi.fn(async () => undefined),
    send: vi.fn(async (chatId: string) => ({ chat_id: chatId, request_id: "1-1" })),
    accept: vi.fn(),
    newId: vi.fn(() => `m-${++ids}`),
  };
  return { ...base, ...over };
}

describe("the side chat action", () => {
  it("retries a failed send into the same new chat under the same message id", async () => {
    const send = vi
      .fn()
      .mockRejectedValueOnce(new Error("offline"))
      .mockResolvedValue({ chat_id: "c", request_id: "1-1" });
    const p = ports({ send });
    const action = new SideChatAction(p);
    await expect(action.run({ text: "Plan a trip" })).rejects.toThrow("offline");
    const opened = await action.run({ text: "Plan a trip" });
    expect(p.create).toHaveBeenCalledTimes(1);
    expect(send.mock.calls[0]).toEqual(send.mock.calls[1]);
    expect(opened.chat_id).toBe(send.mock.calls[1]![0]);
    expect(p.accept).toHaveBeenCalledTimes(1);
  });

  it("starts afresh after a success or for another text", async () => {
    const p = ports({
      send: vi.fn().mockRejectedValueOnce(new Error("offline")).mockResolvedValue({ chat_id: "c", request_id: "1-1" }),
    });
    const action = new SideChatAction(p);
    await action.run({ text: "one" }).catch(() => undefined);
    await action.run({ text: "two" });
    await action.run({ text: "two" });
    expect(p.create).toHaveBeenCalledTimes(3);
  });

  it("restores an archived chat before the first message, running the step just before sending", async () => {
    const order: string[] = [];
    const p = ports({
      find: vi.fn(async () => chat({ archived_at: "2026-01-02T00:00:00Z" })),
      restore: vi.fn(async () => void order.push("restore")),
      send: vi.fn(async () => (order.push("send"), { chat_id: "c-1", request_id: "1-1" })),
    });
    const opened = await new SideChatAction(p).run({
      chatId: "c-1",
      text: "Hello",
      before: async (chatId) => void order.push(`before ${chatId}`),
    });
    expect(order).toEqual(["restore", "before c-1", "send"]);
    expect(opened.archived_at).toBeNull();
  });

  it("opens an archived chat without a text as it is", async () => {
    const p = ports({ find: vi.fn(async () => chat({ archived_at: "2026-01-02T00:00:00Z" })) });
    await new SideChatAction(p).run({ chatId: "c-1" });
    expect(p.restore).not.toHaveBeenCalled();
    expect(p.send).not.toHaveBeenCalled();
  });

  it("fails for a chat in neither list", async () => {
    await expect(new SideChatAction(ports()).run({ chatId: "gone" })).rejects.toThrow(
      "This side chat couldn't be found. Refresh and try again.",
    );
  });
});
