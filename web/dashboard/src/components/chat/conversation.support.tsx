/** Test support: one conversation over the real stream hub and transport, a stream fed by hand and a small in-test platform. */
import { act, waitFor } from "@testing-library/react";
import { expect } from "vitest";
import type { ReactNode } from "react";
import { createApplicationApi, type HistoryMessage } from "@lumaro/client";
import { answers, customerConfig, page } from "../../../../packages/client/test/fixtures";
import { useApplicationNavigation } from "../../application/use-navigation";
import { renderScreenWith } from "../../test-support/render-screen.support";
import { historyToMessages } from "../../lib/chat/history";
import type { StreamCallbacks, StreamFactory } from "../../lib/chat/stream-factory";
import { ChatConversation } from "./ChatConversation";
import { useChatStream, type ChatStream } from "./ChatStreamProvider";
import type { ApplicationRuntime } from "../../application/runtime";
import { fakeRuntime } from "./composer/composer.support";

export interface Call {
  readonly method: string;
  readonly path: string;
  readonly query: URLSearchParams;
  readonly body: unknown;
}

type Answer = (call: Call) => unknown;

export const reply = (body: unknown, status = 200, headers: Record<string, string> = {}) =>
  new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json", ...headers } });

export const problem = (status: number, title: string) =>
  reply({ type: "about:blank", title, status, detail: "", instance: "", code: "test.failure" }, status);

/** The platform's answers by "METHOD /path" (the path without its query; "*" stands for one segment). */
export function conversationPlatform() {
  const calls: Call[] = [];
  let sent = 0;
  const routes = new Map<string, Answer>([
    [
      "GET /api/agents/config",
      () => reply({ ...customerConfig, agent: { ...customerConfig.agent, name: "Nova" } }, 200, { ETag: '"1"' }),
    ],
    ["POST /api/agents/chats/*/messages", (call) => ({ chat_id: call.path.split("/")[4], request_id: `1-${++sent}` })],
    ["POST /api/agents/chats/*/interrupt", (call) => ({ chat_id: call.path.split("/")[4], request_id: "9-9" })],
    ["GET /api/agents/activity", () => page([])],
    ["GET /api/agents/ideas", () => ({ ...answers.ideasView, items: [], new_count: 0 })],
    ["GET /api/agents/integrations/connected", () => []],
    ["GET /api/agents/mcp", () => []],
    ["GET /api/agents/memories", () => page([])],
  ]);
  const find = (method: string, path: string) => {
    for (const [key, answer] of routes) {
      const [routeMethod, pattern] = key.split(" ") as [string, string];
      if (routeMethod === method && new RegExp(`^${pattern.replace(/\*/g, "[^/]+")}$`).test(path)) return answer;
    }
    return undefined;
  };
  const api = createApplicationApi(async (path, init = {}) => {
    const url = new URL(path, "http://platform.test");
    const method = (init.method ?? "GET").toUpperCase();
    const body = typeof init.body === "string" ? (JSON.parse(init.body) as unknown) : undefined;
    const call = { method, path: url.pathname, query: url.searchParams, body };
    calls.push(call);
    const answer = find(method, url.pathname);
    if (!answer) return problem(404, "Not found");
    const answered = answer(call);
    return answered instanceof Response ? answered : reply(answered);
  });
  return {
    api,
    calls,
    on: (route: string, answer: Answer) => void routes.set(route, answer),
    sentTexts: () =>
      calls
        .filter((call) => call.method === "POST" && call.path.endsWith("/messages"))
        .map((call) => (call.body as { text?: string }).text),
  };
}

export type ConversationPlatform = ReturnType<typeof conversationPlatform>;

/** The application's own navigation, over the window's address. */
const useWindowNavigation = () => useApplicationNavigation(() => undefined);

let captured: ChatStream | null = null;
function Capture() {
  captured = useChatStream();
  return null;
}

export interface ConversationOptions {
  readonly chatId?: string;
  readonly history?: readonly HistoryMessage[];
  readonly subtitle?: string;
  readonly route?: string;
  readonly platform?: ConversationPlatform;
}

/** Renders a screen under the workspace's providers, with the agent's stream opened by hand. */
export function mountScreen(
  screen: (key: number) => ReactNode,
  options: { route?: string; platform?: ConversationPlatform; runtime?: Partial<ApplicationRuntime> } = {},
) {
  const platform = options.platform ?? conversationPlatform();
  sessionStorage.clear();
  window.history.replaceState(null, "", `#${options.route ?? "/home"}`);
  const opened: StreamCallbacks[] = [];
  const createStream: StreamFactory = (_url, _types, callbacks) => {
    opened.push(callbacks);
    return { close: () => undefined };
  };
  const runtime = { ...fakeRuntime(), ...options.runtime } as unknown as ApplicationRuntime;
  const tree = (key: number) => (
    <>
      <Capture />
      {screen(key)}
    </>
  );
  let key = 0;
  const view = renderScreenWith(tree(key), {
    api: platform.api,
    navigation: useWindowNavigation,
    runtime,
    createStream,
    workspace: true,
  });
  act(() => opened.at(-1)!.onOpen());
  return {
    platform,
    view,
    stream: () => captured!,
    /** Sends events as frames of the open stream. */
    send: (...events: object[]) =>
      act(() => {
        for (const event of events) opened.at(-1)!.onMessage((event as { type: string }).type, JSON.stringify(event));
      }),
    /** Cuts the open stream as a dying platform would, and lets the hub's next connection open. */
    async reconnect() {
      const before = opened.length;
      act(() => opened.at(-1)!.onError());
      await waitFor(() => expect(opened.length).toBeGreaterThan(before), { timeout: 5000 });
      act(() => opened.at(-1)!.onOpen());
    },
    /** Shows the screen afresh under the same stream provider. */
    remount: () => view.rerender(tree(++key)),
    rerender: () => view.rerender(tree(key)),
  };
}

/** Mounts one conversation over the given stored history. */
export function mountConversation(options: ConversationOptions = {}) {
  const { chatId = "chat-1", subtitle } = options;
  let history = options.history ?? [];
  const mounted = mountScreen(
    (key) => (
      <ChatConversation
        key={key}
        chatId={chatId}
        initialMessages={historyToMessages(history)}
        history={history}
        agentName="Nova"
        subtitle={subtitle}
      />
    ),
    options,
  );
  return {
    ...mounted,
    /** A newer stored history, as a refetch would bring it. */
    storedHistory(rows: readonly HistoryMessage[]) {
      history = rows;
      mounted.rerender();
    },
  };
}
