// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApplicationApiError, ProblemError, createApplicationApi, throwIfProblem } from "../src/index";
import { answers, customerConfig } from "./fixtures";
import { bodyJson, sendJson, startServer, type TestServer } from "./server";

let server: TestServer;

beforeEach(async () => {
  server = await startServer();
});

afterEach(async () => {
  vi.useRealTimers();
  await server.close();
});

function makeApi() {
  return createApplicationApi((path, init) => fetch(`${server.url}${path.replace(/^\/api\//, "/v1/")}`, init));
}

async function failureOf(promise: Promise<unknown>): Promise<Error> {
  try {
    await promise;
  } catch (error) {
    return error as Error;
  }
  throw new Error("expected the call to fail");
}

describe("throwIfProblem", () => {
  const cases: Array<[string, Response, Record<string, unknown>]> = [
    [
      "a problem document",
      new Response(
        JSON.stringify({
          type: "urn:x",
          title: "Too many",
          status: 429,
          detail: "Slow down",
          instance: "/i",
          code: "rate.limited",
        }),
        { status: 429 },
      ),
      {
        type: "urn:x",
        title: "Too many",
        status: 429,
        detail: "Slow down",
        instance: "/i",
        code: "rate.limited",
        message: "Too many",
      },
    ],
    [
      "a body that is not JSON, with a status text",
      new Response("oops", { status: 502, statusText: "Bad Gateway" }),
      { type: "about:blank", title: "Bad Gateway", status: 502, detail: "", instance: "", code: "http.502" },
    ],
    [
      "an empty body without a status text",
      new Response(null, { status: 500 }),
      { title: "Request failed", status: 500, code: "http.500" },
    ],
  ];
  it.each(cases)("builds a problem error from %s", async (_, response, expected) => {
    const error = await failureOf(throwIfProblem(response));
    expect(error).toBeInstanceOf(ProblemError);
    expect(error).toMatchObject({ name: "ProblemError", ...expected });
  });

  it("lets a success answer pass", async () => {
    await expect(throwIfProblem(new Response("{}", { status: 201 }))).resolves.toBeUndefined();
  });

  it("reaches the caller of a feature function", async () => {
    server.handle((_, response) => sendJson(response, 404, { title: "No such memory", code: "memory.not_found" }));
    expect(await failureOf(makeApi().getMemory("m"))).toMatchObject({
      name: "ProblemError",
      status: 404,
      code: "memory.not_found",
    });
  });
});

describe("the conversation list", () => {
  const chat = (id: string) => ({ ...answers.sideChat, id });

  function pages(answer: (offset: number) => unknown) {
    server.handle((request, response) => {
      const offset = Number(new URL(request.url, server.url).searchParams.get("offset"));
      sendJson(response, 200, answer(offset));
    });
  }

  it("reads pages of 100 until the total, keeping the first of duplicate ids", async () => {
    pages((offset) =>
      offset === 0
        ? { items: Array.from({ length: 100 }, (_, index) => chat(`c${index}`)), limit: 100, offset: 0, total: 102 }
        : { items: [chat("c5"), chat("c100")], limit: 100, offset: 100, total: 102 },
    );
    const chats = await makeApi().listSideChats(true);
    expect(chats).toHaveLength(101);
    expect(chats.at(-1)?.id).toBe("c100");
    expect(server.requests.map((request) => request.url)).toEqual([
      "/v1/agents/chats?archived=true&limit=100&offset=0",
      "/v1/agents/chats?archived=true&limit=100&offset=100",
    ]);
  });

  it("stops after one request when there are no chats", async () => {
    pages(() => ({ items: [], limit: 100, offset: 0, total: 0 }));
    expect(await makeApi().listSideChats()).toEqual([]);
    expect(server.requests).toHaveLength(1);
  });

  const invalid: Array<[string, (offset: number) => unknown, string]> = [
    [
      "a page with another offset",
      () => ({ items: [chat("a")], limit: 100, offset: 5, total: 10 }),
      "The conversation list returned an invalid page.",
    ],
    [
      "a limit above 100",
      (offset) => ({ items: [], limit: 101, offset, total: 0 }),
      "The conversation list returned an invalid page.",
    ],
    [
      "more items than the limit",
      (offset) => ({ items: [chat("a"), chat("b")], limit: 1, offset, total: 2 }),
      "The conversation list returned an invalid page.",
    ],
    [
      "a negative total",
      (offset) => ({ items: [], limit: 100, offset, total: -1 }),
      "The conversation list returned an invalid page.",
    ],
    [
      "an empty page before the total",
      (offset) =>
        offset === 0
          ? { items: [chat("a")], limit: 100, offset, total: 5 }
          : { items: [], limit: 100, offset, total: 5 },
      "The conversation list did not advance.",
    ],
  ];
  it.each(invalid)("fails on %s", async (_, answer, message) => {
    pages(answer);
    const error = await failureOf(makeApi().listSideChats());
    expect(error).toBeInstanceOf(ApplicationApiError);
    expect(error.message).toBe(message);
  });
});

describe("feature functions with their own rules", () => {
  it("reads a missing agent as null and other 404s as problems", async () => {
    const api = makeApi();
    server.handle((_, response) => sendJson(response, 404, { code: "agent.not_found", title: "No agent" }));
    expect(await api.getAgent()).toBeNull();
    server.handle((_, response) => {
      response.writeHead(404);
      response.end("<html>");
    });
    expect(await api.getAgent()).toBeNull();
    server.handle((_, response) => sendJson(response, 404, { code: "route.missing", title: "Missing" }));
    expect(await failureOf(api.getAgent())).toMatchObject({ name: "ProblemError", code: "route.missing" });
  });

  it("sends message text trimmed and checks the acknowledgement's identity", async () => {
    server.handle((_, response) => sendJson(response, 200, { chat_id: "chat-1", request_id: "12-3" }));
    const api = makeApi();
    await api.sendChatMessage("chat-1", { text: "  hello \n", client_id: "cid" });
    await api.sendChatMessage("chat-1", { text: "   ", attachment_ids: ["a"], client_id: "cid" });
    expect(server.requests.map(bodyJson)).toEqual([
      { text: "hello", client_id: "cid" },
      { attachment_ids: ["a"], client_id: "cid" },
    ]);
    server.handle((_, response) => sendJson(response, 200, { chat_id: "chat-1", request_id: "req-1" }));
    expect((await failureOf(api.sendChatMessage("chat-1", { text: "x", client_id: "c" }))).message).toBe(
      "The message acknowledgement has an invalid identity.",
    );
  });

  it("refuses a request lookup that names another request", async () => {
    server.handle((_, response) => sendJson(response, 200, { ...answers.requestRead, request_id: "17-9" }));
    expect((await failureOf(makeApi().getChatRequest("chat-1", "17-2"))).message).toBe(
      "The message acknowledgement belongs to another request.",
    );
  });

  it("refuses an upload answer without an identity", async () => {
    server.handle((_, response) => sendJson(response, 200, { ...answers.attachment, id: "" }));
    const error = await failureOf(
      makeApi().uploadChatAttachment("c", { name: "a", type: "text/plain", data: new Uint8Array() }),
    );
    expect(error.message).toBe("The uploaded file came back without an identity.");
  });

  it("returns an attachment as a blob of the expected media type", async () => {
    server.handle((_, response) => {
      response.writeHead(200, { "Content-Type": "application/octet-stream" });
      response.end("%PDF");
    });
    const blob = await makeApi().fetchAttachment("att-1", "application/pdf");
    expect(blob.type).toBe("application/pdf");
    expect(await blob.text()).toBe("%PDF");
    expect(server.requests[0]?.headers.accept).toBe("*/*");
  });

  it("writes the configuration back with its revision, and needs one", async () => {
    server.handle((request, response) =>
      request.method === "GET"
        ? sendJson(response, 200, { ...customerConfig, extra: 1 }, { ETag: 'W/"9"' })
        : sendJson(response, 200, bodyJson(request)),
    );
    const api = makeApi();
    const saved = await api.updateConfig((config) => ({ ...config, memory: { ...config.memory, enabled: false } }));
    expect(saved.memory.enabled).toBe(false);
    expect(saved.extra).toBe(1);
    expect(server.requests[1]?.headers["if-match"]).toBe('W/"9"');
    expect(server.requests[1]?.headers["content-type"]).toBe("application/json");

    server.handle((_, response) => sendJson(response, 200, customerConfig));
    expect((await failureOf(api.getConfig())).message).toBe("The settings revision is missing.");
  });

  it("gives up on the account calls after 10 seconds", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const arrived = new Promise<void>((resolve) => server.handle(() => resolve()));
    const call = failureOf(makeApi().getAccountDeletion());
    await arrived;
    await vi.advanceTimersByTimeAsync(10_000);
    expect(await call).toMatchObject({ name: "AbortError", message: "The request was aborted" });
  });

  it("checks the app state on this layer too", async () => {
    const error = await failureOf(makeApi().saveAppState("app-1", "", null, 0));
    expect(error).toMatchObject({ name: "WireError", path: "request.attachment_id" });
    expect(server.requests).toHaveLength(0);
  });
});
