import { act, cleanup, renderHook } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { ApplicationApiProvider, type ApplicationApi } from "@lumaro/client";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useChatConnection } from "../../hooks/useChatConnection";
import { runEvents } from "../../lib/chat/hub-harness";
import type { StreamCallbacks, StreamFactory } from "../../lib/chat/stream-factory";
import { AGENT_STREAM_URL, ChatStreamProvider, useChatStream } from "./ChatStreamProvider";

afterEach(cleanup);

const r1 = runEvents("c1", "r1");

/** The provider over a stream opened by hand, with the query cache's invalidations recorded. */
function mount() {
  const opened: { url: string; callbacks: StreamCallbacks; closed: boolean }[] = [];
  const createStream: StreamFactory = (url, _types, callbacks) => {
    const source = { url, callbacks, closed: false };
    opened.push(source);
    return { close: () => void (source.closed = true) };
  };
  const queryClient = new QueryClient();
  const invalidated: string[] = [];
  vi.spyOn(queryClient, "invalidateQueries").mockImplementation(
    async (filters) => void invalidated.push(String(filters?.queryKey?.[0])),
  );
  const getActivityRun = vi.fn(async () => ({
    ...r1.start(),
    status: "done",
    error: null,
    started_at: "2026-01-01T00:00:00.000Z",
    ended_at: null,
    step_count: 0,
    response_entry_ids: ["e1"],
  }));
  const api = { getActivityRun } as unknown as ApplicationApi;
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={queryClient}>
      <ApplicationApiProvider api={api}>
        <ChatStreamProvider createStream={createStream}>{children}</ChatStreamProvider>
      </ApplicationApiProvider>
    </QueryClientProvider>
  );
  const hook = renderHook(() => ({ stream: useChatStream(), connection: useChatConnection() }), { wrapper });
  const send = (...events: object[]) =>
    act(() =>
      events.forEach((event) =>
        opened.at(-1)!.callbacks.onMessage((event as { type: string }).type, JSON.stringify(event)),
      ),
    );
  return { hook, opened, invalidated, send, getActivityRun };
}

describe("the chat stream provider", () => {
  it("opens the agent's stream while mounted and shows its connection state", () => {
    const { hook, opened } = mount();
    expect(opened.map((source) => source.url)).toEqual([AGENT_STREAM_URL]);
    expect(hook.result.current.connection).toBe("connecting");
    act(() => opened[0]!.callbacks.onOpen());
    expect(hook.result.current.connection).toBe("live");
    act(() => opened[0]!.callbacks.onError());
    expect(hook.result.current.connection).toBe("reconnecting");
    hook.unmount();
    expect(opened.every((source) => source.closed)).toBe(true);
  });

  it.each([
    { events: [r1.start()], keys: ["activity"] },
    { events: [r1.start(), r1.toolStart("t1", "set_goal"), r1.toolEnd("t1")], keys: ["activity", "goals", "ideas"] },
    { events: [r1.start(), r1.toolStart("t1", "memory_delete"), r1.toolEnd("t1")], keys: ["activity", "memories"] },
    { events: [r1.start(), r1.end()], keys: ["activity", "side-chats", "activity"] },
    { events: [r1.persisted()], keys: ["notifications", "chat-history", "activity", "side-chats"] },
    {
      events: [
        {
          type: "post",
          chat_id: "c1",
          run_id: null,
          id: "p1",
          source: "task",
          label: null,
          text: "x",
          attachments: [{ id: "a1", filename: "a.txt", media_type: "text/plain", size: 1, title: null }],
        },
      ],
      keys: ["agent-files", "side-chats", "chat-history", "notifications"],
    },
    {
      events: [
        {
          type: "approval",
          id: "ap-1",
          chat_id: "c1",
          delivery_chat_id: null,
          tool_call_id: "t1",
          tool_name: "bash",
          status: "denied",
        },
      ],
      keys: ["approvals", "notifications"],
    },
  ])("keeps the query cache in step: $keys", ({ events, keys }) => {
    const { send, invalidated } = mount();
    send(...events);
    expect(invalidated).toEqual(keys);
  });

  it("after a reconnection reads everything again and closes the runs that ended meanwhile", async () => {
    const { hook, opened, send, invalidated, getActivityRun } = mount();
    act(() => opened[0]!.callbacks.onOpen());
    send(r1.start(), r1.delta("Hel"));
    invalidated.length = 0;
    act(() => opened[0]!.callbacks.onError());
    await act(() => new Promise((resolve) => setTimeout(resolve, 1100)));
    act(() => opened[1]!.callbacks.onOpen());
    await act(async () => undefined);
    expect(invalidated).toEqual(
      expect.arrayContaining(["approvals", "chat-history", "agent-files", "jobs", "agent-config", "notifications"]),
    );
    expect(getActivityRun).toHaveBeenCalledWith("r1");
    expect(hook.result.current.stream.hub.liveRuns()).toEqual([]);
    expect(hook.result.current.stream.hub.receipts().map((receipt) => receipt.entry_ids)).toEqual([["e1"]]);
  });

  it("holds the chat shown in the window until its own closer clears it", () => {
    const { hook } = mount();
    const { openChat } = hook.result.current.stream;
    const closeFirst = openChat.open("c1");
    openChat.open("c2");
    closeFirst();
    expect(openChat.get()).toBe("c2");
  });
});
