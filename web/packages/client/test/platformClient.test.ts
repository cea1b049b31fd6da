// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  AuthenticationError,
  PlatformClient,
  PlatformError,
  REQUEST_TIMEOUT_MS,
  WireError,
  clientConfiguration,
} from "../src/index";
import { answers, customerConfig } from "./fixtures";
import { bodyJson, countingTokens, sendJson, startServer, type TestServer } from "./server";

let server: TestServer;

beforeEach(async () => {
  server = await startServer();
});

afterEach(async () => {
  vi.useRealTimers();
  await server.close();
});

function makeClient(tokens = countingTokens(), language?: () => string) {
  return { client: new PlatformClient({ baseUrl: `${server.url}/`, tokens, language }), tokens };
}

async function failureOf(promise: Promise<unknown>): Promise<Error> {
  try {
    await promise;
  } catch (error) {
    return error as Error;
  }
  throw new Error("expected the call to fail");
}

describe("construction", () => {
  it.each([
    "https://platform.example.com/?x=1",
    "https://platform.example.com/#top",
    "https://user:secret@platform.example.com",
    "ftp://platform.example.com",
    "not a url",
  ])("refuses the base URL %s", (baseUrl) => {
    expect(() => new PlatformClient({ baseUrl, tokens: countingTokens() })).toThrow(
      "Platform base URL must be an HTTP URL without credentials, query or fragment",
    );
  });

  it("joins a base URL with a trailing slash without a double slash", async () => {
    server.handle((_, response) => sendJson(response, 200, answers.agentStatus));
    const { client } = makeClient();
    expect(client.baseUrl).toBe(server.url);
    await client.getAgentStatus();
    expect(server.requests[0]?.url).toBe("/v1/agents");
  });
});

describe("authorised requests", () => {
  it("sends the token, language and JSON body headers", async () => {
    server.handle((_, response) => sendJson(response, 200, answers.analyticsConsent));
    const { client } = makeClient(countingTokens(), () => "es");
    await client.setAnalyticsConsent(true);
    const request = server.requests[0]!;
    expect(request.method).toBe("PUT");
    expect(request.headers.authorization).toBe("Bearer token-1");
    expect(request.headers.accept).toBe("application/json");
    expect(request.headers["accept-language"]).toBe("es");
    expect(request.headers["content-type"]).toBe("application/json");
    expect(bodyJson(request)).toEqual({ enabled: true });
  });

  it("repeats a request once with a refreshed token after a first 401", async () => {
    server.handle((request, response) =>
      request.headers.authorization === "Bearer token-1"
        ? sendJson(response, 401, { title: "Expired" })
        : sendJson(response, 200, answers.home),
    );
    const { client, tokens } = makeClient();
    await expect(client.getHome()).resolves.toEqual(answers.home);
    expect(tokens.calls).toEqual([false, true]);
    expect(server.requests.map((request) => request.headers.authorization)).toEqual([
      "Bearer token-1",
      "Bearer token-2",
    ]);
  });

  it("reports a second 401 as a platform error without a third attempt", async () => {
    server.handle((_, response) => sendJson(response, 401, { title: "Unauthorized", code: "auth.invalid" }));
    const { client, tokens } = makeClient();
    const error = await failureOf(client.getHome());
    expect(error).toBeInstanceOf(PlatformError);
    expect(error).toMatchObject({ status: 401, code: "auth.invalid", message: "Unauthorized" });
    expect(tokens.calls).toEqual([false, true]);
    expect(server.requests).toHaveLength(2);
  });

  const errorAnswers: Array<[string, number, string, string, string | undefined]> = [
    ["a body that is not JSON", 502, "<html>bad gateway</html>", "Platform request failed (502)", undefined],
    [
      "a problem document",
      409,
      JSON.stringify({ title: "Conflict", detail: "d", code: "job.conflict", status: 1 }),
      "Conflict",
      "job.conflict",
    ],
    [
      "a problem without a title",
      400,
      JSON.stringify({ detail: "Prompt is required", code: 7 }),
      "Prompt is required",
      undefined,
    ],
    ["a JSON array", 500, "[1]", "Platform request failed (500)", undefined],
  ];
  it.each(errorAnswers)(
    "turns an error answer with %s into a platform error",
    async (_, status, body, message, code) => {
      server.handle((__, response) => {
        response.writeHead(status, { "Content-Type": "application/json" });
        response.end(body);
      });
      const error = await failureOf(makeClient().client.getHome());
      expect(error).toBeInstanceOf(PlatformError);
      expect(error).toMatchObject({ name: "PlatformError", status, message, code });
    },
  );

  it("maps token failures before anything is sent", async () => {
    const retryable = Object.assign(new Error("offline"), { retryable: true });
    const unavailable = await failureOf(makeClient(countingTokens(() => retryable)).client.getHome());
    expect(unavailable).toMatchObject({
      name: "PlatformError",
      status: 503,
      code: "token_unavailable",
      message: "Your sign-in could not be refreshed right now",
    });

    const cause = new Error("signed out");
    const signedOut = await failureOf(makeClient(countingTokens(() => cause)).client.getHome());
    expect(signedOut).toBeInstanceOf(AuthenticationError);
    expect(signedOut).toMatchObject({ message: "An authenticated access token is required", cause });

    for (const token of ["", "   ", "a b", 42]) {
      const client = new PlatformClient({ baseUrl: server.url, tokens: { getAccessToken: () => token as string } });
      expect(await failureOf(client.getHome())).toBeInstanceOf(AuthenticationError);
    }
    expect(server.requests).toHaveLength(0);
  });

  it("rejects a success answer that is not JSON or does not match its schema", async () => {
    server.handle((_, response) => {
      response.end("not json");
    });
    const client = makeClient().client;
    expect(await failureOf(client.getHome())).toMatchObject({
      name: "WireError",
      path: "$",
      message: "Invalid platform payload at $: expected JSON response",
    });
    server.handle((_, response) => sendJson(response, 200, { ...answers.home, created_at: "yesterday" }));
    expect(await failureOf(client.getHome())).toMatchObject({ path: "$.created_at" });
  });
});

describe("budget and abort", () => {
  function stalled(): Promise<void> {
    return new Promise((resolve) => server.handle(() => resolve()));
  }

  it("fails a call that takes longer than 30 seconds with 408", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const arrived = stalled();
    const call = failureOf(makeClient().client.getHome());
    await arrived;
    await vi.advanceTimersByTimeAsync(REQUEST_TIMEOUT_MS);
    const error = await call;
    expect(error).toBeInstanceOf(PlatformError);
    expect(error).toMatchObject({ status: 408, code: "request_timeout", message: "The request timed out" });
  });

  it("reports the caller's abort rather than a timeout", async () => {
    const arrived = stalled();
    const controller = new AbortController();
    const call = failureOf(makeClient().client.getHome({ signal: controller.signal }));
    await arrived;
    controller.abort();
    expect(await call).toMatchObject({ name: "AbortError", message: "The request was aborted" });
  });

  it("sends nothing when the signal has already fired", async () => {
    const error = await failureOf(makeClient().client.getHome({ signal: AbortSignal.abort() }));
    expect(error).toMatchObject({ name: "AbortError", message: "The request was aborted" });
    expect(server.requests).toHaveLength(0);
  });

  it("runs the configuration's read and write inside one budget", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    let releaseRead!: () => void;
    const readHeld = new Promise<void>((resolve) => (releaseRead = resolve));
    let writeArrived!: () => void;
    const writeSeen = new Promise<void>((resolve) => (writeArrived = resolve));
    server.handle(async (request, response) => {
      if (request.method === "GET") {
        await readHeld;
        sendJson(response, 200, customerConfig, { ETag: '"rev-7"' });
      } else {
        writeArrived();
      }
    });
    const call = failureOf(makeClient().client.updateConfig((config) => config));
    await vi.advanceTimersByTimeAsync(20_000);
    releaseRead();
    await writeSeen;
    await vi.advanceTimersByTimeAsync(10_000);
    expect(await call).toMatchObject({ status: 408, code: "request_timeout" });
  });
});

describe("agent configuration", () => {
  it("writes the changed document back with its revision and keeps unknown members", async () => {
    const stored = { ...customerConfig, future: { keep: [1, 2] } };
    server.handle((request, response) => {
      if (request.method === "GET") sendJson(response, 200, stored, { ETag: '"rev-7"' });
      else sendJson(response, 200, bodyJson(request));
    });
    const { client } = makeClient();
    const saved = await client.updateConfig((config) => ({ ...config, autonomy: { paused: true } }));
    const write = server.requests[1]!;
    expect(write.method).toBe("PUT");
    expect(write.headers["if-match"]).toBe('"rev-7"');
    expect(bodyJson(write)).toEqual({ ...stored, autonomy: { paused: true } });
    expect(saved).toEqual({ ...stored, autonomy: { paused: true } });
  });

  it("refuses a read without a revision and a change that breaks the document", async () => {
    server.handle((_, response) => sendJson(response, 200, customerConfig));
    const { client } = makeClient();
    expect(await failureOf(client.getConfig())).toMatchObject({
      path: "etag",
      message: "Invalid platform payload at etag: expected config revision",
    });
    server.handle((_, response) => sendJson(response, 200, customerConfig, { ETag: "r" }));
    const broken = await failureOf(
      client.updateConfig((config) => ({ ...config, heartbeat: { enabled: true, interval_minutes: 10 } })),
    );
    expect(broken).toMatchObject({ path: "config.heartbeat.interval_minutes" });
    expect(server.requests.map((request) => request.method)).toEqual(["GET", "GET"]);
  });
});

describe("public requests", () => {
  it("sends no token, GET without a body and POST with JSON", async () => {
    server.handle((request, response) =>
      sendJson(response, 200, request.method === "GET" ? answers.clientConfiguration : answers.desktopAuthRequest),
    );
    const { client, tokens } = makeClient(countingTokens(), () => "en");
    await client.getClientConfiguration();
    await client.createDesktopAuthRequest("c".repeat(43), "s".repeat(60));
    const [get, post] = server.requests;
    expect(get).toMatchObject({ method: "GET", url: "/v1/client/configuration" });
    expect(get?.headers.authorization).toBeUndefined();
    expect(get?.headers["content-type"]).toBeUndefined();
    expect(get?.headers["accept-language"]).toBe("en");
    expect(post?.headers["content-type"]).toBe("application/json");
    expect(bodyJson(post!)).toEqual({ challenge: "c".repeat(43), state: "s".repeat(60) });
    expect(tokens.calls).toEqual([]);
  });

  it("checks the proofs before sending and reports error answers", async () => {
    const { client } = makeClient();
    expect(await failureOf(client.createDesktopAuthRequest("c".repeat(42), "s".repeat(43)))).toMatchObject({
      path: "request.challenge",
    });
    expect(await failureOf(client.exchangeDesktopAuthRequest("r".repeat(44), "v".repeat(43)))).toMatchObject({
      path: "request_id",
    });
    expect(await failureOf(client.exchangeDesktopAuthRequest("r".repeat(43), "v=".repeat(30)))).toMatchObject({
      path: "request.verifier",
    });
    expect(server.requests).toHaveLength(0);
    server.handle((_, response) => sendJson(response, 404, { title: "Not found" }));
    expect(await failureOf(client.publicRequest("/v1/signups", clientConfiguration))).toMatchObject({
      status: 404,
      message: "Not found",
    });
  });
});

describe("paths, queries and input checks", () => {
  it("encodes identifiers and adds only defined query parameters in order", async () => {
    server.handle((_, response) => sendJson(response, 200, answers.historyPage));
    const { client } = makeClient();
    await client.getHistory("chat/1 ?x", { before_id: "h&1", limit: 1000 });
    await client.getHistory("c");
    expect(server.requests.map((request) => request.url)).toEqual([
      "/v1/agents/sessions/chat%2F1%20%3Fx/messages?limit=1000&before_id=h%261",
      "/v1/agents/sessions/c/messages",
    ]);
  });

  const refused: Array<[string, (client: PlatformClient) => Promise<unknown>, string]> = [
    ["an empty path identifier", (client) => client.getMemory(""), "id"],
    ["a history limit above 1000", (client) => client.getHistory("c", { limit: 1001 }), "query.limit"],
    ["a fractional chat limit", (client) => client.listChats({ limit: 1.5 }), "query.limit"],
    ["a search limit above 20", (client) => client.search("x", 21), "query.limit"],
    ["an empty search", (client) => client.search(""), "query.q"],
    ["a memory deletion of version 0", (client) => client.deleteMemory("m", 0), "query.version"],
    [
      "five attachments",
      (client) => client.sendMessage("c", { attachment_ids: ["1", "2", "3", "4", "5"], client_id: "x" }),
      "attachment_ids",
    ],
    [
      "a blank message without attachments",
      (client) => client.sendMessage("c", { text: "  ", client_id: "x" }),
      "request",
    ],
    [
      "a client id of 129 characters",
      (client) => client.sendMessage("c", { text: "hi", client_id: "x".repeat(129) }),
      "request.client_id",
    ],
    [
      "a side chat title of 81 characters",
      (client) => client.updateSideChat("c", { title: "t".repeat(81) }),
      "request.title",
    ],
    [
      "a job with both schedule and run_at",
      (client) => client.createJob({ prompt: "p", schedule: "0 8 * * *", run_at: "2026-01-01T00:00:00Z" }),
      "request",
    ],
    ["a job with neither schedule nor run_at", (client) => client.createJob({ prompt: "p" }), "request"],
    ["an idea snoozed for 31 days", (client) => client.snoozeIdea("i", 31), "request.days"],
    ["an empty rule batch", (client) => client.savePermissionRules([]), "rules"],
    [
      "a goal title that is blank after trimming",
      (client) => client.updateGoal("g", { title: "   " }),
      "request.title",
    ],
    ["an app state with a negative revision", (client) => client.saveAppState("a", "x", null, -1), "request.revision"],
    [
      "an agent profile with a long name",
      (client) => client.createAgent({ profile: { name: "n".repeat(65), focus: "f" } }),
      "request.profile.name",
    ],
    [
      "a connector named with a double underscore",
      (client) => client.createMcpServer({ name: "a__b", url: "https://x.example.com" }),
      "request.name",
    ],
  ];
  it.each(refused)("refuses %s before sending", async (_, call, path) => {
    const error = await failureOf(call(makeClient().client));
    expect(error).toBeInstanceOf(WireError);
    expect((error as WireError).path).toBe(path);
    expect(server.requests).toHaveLength(0);
  });

  const bodies: Array<[string, (client: PlatformClient) => Promise<unknown>, unknown]> = [
    [
      "an approval decision remembers nothing by default",
      (client) => client.resolveApproval("a", "deny"),
      { decision: "deny", remember: false },
    ],
    [
      "a permission rule sends only the defined scope members",
      (client) =>
        client.createPermissionRule({
          action: "mail.send",
          effect: "allow",
          scope: { hostname: "x.com", recipient: undefined },
        }),
      { action: "mail.send", effect: "allow", scope: { hostname: "x.com" } },
    ],
    [
      "a memory keeps the first 32 sources and drops null chats",
      (client) =>
        client.createMemory({
          kind: "topic",
          title: "T",
          sources: Array.from({ length: 40 }, (_, index) => ({
            message_id: `m${index}`,
            chat_id: index === 0 ? "c" : null,
          })),
        }),
      {
        kind: "topic",
        title: "T",
        sources: [
          { message_id: "m0", chat_id: "c" },
          ...Array.from({ length: 31 }, (_, index) => ({ message_id: `m${index + 1}` })),
        ],
      },
    ],
    ["a file title is trimmed", (client) => client.renameAgentFile("f", "  Report "), { title: "Report" }],
    [
      "a goal change is trimmed",
      (client) => client.updateGoal("g", { title: " Run ", plan: " Daily " }),
      { title: "Run", plan: "Daily" },
    ],
    [
      "a job change may clear members with null",
      (client) => client.updateJob("j", { name: null, run_at: null }),
      { name: null, run_at: null },
    ],
    [
      "a kept app carries its values",
      (client) => client.keepApp("att", { a: 1 }),
      { attachment_id: "att", values: { a: 1 } },
    ],
    [
      "a batch keeps rule identities",
      (client) => client.savePermissionRules([{ id: "r1", action: "a", effect: "deny", scope: {} }]),
      { rules: [{ id: "r1", action: "a", effect: "deny", scope: {} }] },
    ],
  ];
  it.each(bodies)("sends the right body: %s", async (_, call, body) => {
    server.handle((_, response) => {
      response.writeHead(500);
      response.end();
    });
    await failureOf(call(makeClient().client));
    expect(bodyJson(server.requests[0]!)).toEqual(body);
  });

  it("omits blank message text, keeps the rest, and checks the acknowledged chat", async () => {
    server.handle((_, response) => sendJson(response, 200, { chat_id: "chat-1", request_id: "1-1" }));
    const { client } = makeClient();
    await client.sendMessage("chat-1", { text: "  ", attachment_ids: ["a"], client_id: "cid" });
    expect(bodyJson(server.requests[0]!)).toEqual({ attachment_ids: ["a"], client_id: "cid" });
    expect(await failureOf(client.sendMessage("chat-2", { text: "hi", client_id: "cid" }))).toMatchObject({
      path: "$.chat_id",
    });
  });

  it("refuses an account deletion answer that did not accept the deletion", async () => {
    server.handle((_, response) => sendJson(response, 200, answers.accountDeletionState));
    const error = await failureOf(makeClient().client.deleteAccount());
    expect(error).toMatchObject({
      path: "status",
      message: "Invalid platform payload at status: expected an accepted account deletion",
    });
    expect(bodyJson(server.requests[0]!)).toEqual({ confirmation: "DELETE" });
  });

  it("requires a confirmed agent deletion", async () => {
    server.handle((_, response) => sendJson(response, 200, { deleted: false }));
    expect(await failureOf(makeClient().client.deleteAgent())).toMatchObject({ path: "$.deleted" });
  });

  it("returns the attachment's bytes whole", async () => {
    const bytes = Buffer.from([0, 1, 2, 250, 255]);
    server.handle((_, response) => {
      response.writeHead(200, { "Content-Type": "application/octet-stream" });
      response.write(bytes.subarray(0, 2));
      setTimeout(() => response.end(bytes.subarray(2)), 5);
    });
    const result = await makeClient().client.downloadAttachment("att 1");
    expect(Array.from(result)).toEqual([0, 1, 2, 250, 255]);
    expect(server.requests[0]).toMatchObject({ url: "/v1/agents/attachments/att%201" });
    expect(server.requests[0]?.headers.accept).toBe("*/*");
  });
});

describe("attachment upload", () => {
  it("sends one multipart part with an escaped file name", async () => {
    server.handle((_, response) => sendJson(response, 200, answers.attachment));
    const data = new Uint8Array([104, 105, 0, 13, 10]);
    await makeClient().client.uploadAttachment("chat-1", { name: 'a"b\\c.txt', type: "text/plain", data });
    const request = server.requests[0]!;
    const contentType = request.headers["content-type"] ?? "";
    const boundary = /^multipart\/form-data; boundary=(lumaro-[0-9a-z]+-[0-9a-z]+)$/.exec(contentType)?.[1];
    expect(boundary).toBeDefined();
    const expected = Buffer.concat([
      Buffer.from(
        `--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="a%22b_c.txt"\r\nContent-Type: text/plain\r\n\r\n`,
      ),
      Buffer.from(data),
      Buffer.from(`\r\n--${boundary}--\r\n`),
    ]);
    expect(request.body.equals(expected)).toBe(true);
  });

  const refused: Array<[string, { name: string; type: string; data: Uint8Array | Blob }, string]> = [
    ["an empty name", { name: "", type: "text/plain", data: new Uint8Array() }, "file.name"],
    ["a name of 256 characters", { name: "n".repeat(256), type: "text/plain", data: new Uint8Array() }, "file.name"],
    ["a name with a line feed", { name: "a\nb", type: "text/plain", data: new Uint8Array() }, "file.name"],
    ["a media type without a subtype", { name: "a", type: "text", data: new Uint8Array() }, "file.type"],
    [
      "a file over 10 MiB",
      { name: "a", type: "text/plain", data: new Blob([new Uint8Array(10 * 1024 * 1024 + 1)]) },
      "file.size",
    ],
  ];
  it.each(refused)("refuses %s", async (_, file, path) => {
    expect(await failureOf(makeClient().client.uploadAttachment("c", file))).toMatchObject({ path });
    expect(server.requests).toHaveLength(0);
  });
});
