// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { applicationTarget, createApplicationRequest } from "./application-request";
import { createApplicationStream } from "./application-stream";
import { createSessionStorage, SessionStorageError } from "./session-storage";

describe("application request targets", () => {
  it.each([
    ["/api/me", "https://platform.test/v1/me", false],
    ["/api/agents/a1/chats?limit=5", "https://platform.test/v1/agents/a1/chats?limit=5", false],
    ["/api/agents", "https://platform.test/v1/agents", false],
    ["/api/account/deletion", "https://platform.test/v1/account/deletion", false],
    ["/api/onboarding/catalog", "https://platform.test/v1/onboarding/catalog", true],
  ])("%s goes to %s", (path, url, isPublic) => {
    expect(applicationTarget("https://platform.test", path)).toEqual({ url, isPublic });
  });

  it("keeps the platform address's own path in front", () => {
    expect(applicationTarget("https://platform.test/base", "/api/me").url).toBe("https://platform.test/base/v1/me");
  });

  it.each([
    ["/v1/me", "The application request must target the platform API."],
    ["/api/me#x", "The application request URL is invalid."],
    ["/api/../../evil", "This API route is unavailable in the desktop application."],
    ["/api//evil.example/x", "This API route is unavailable in the desktop application."],
    ["/api/settings", "This API route is unavailable in the desktop application."],
    ["/api/agentsx", "This API route is unavailable in the desktop application."],
  ])("%s is refused", (path, text) => {
    expect(() => applicationTarget("https://platform.test", path)).toThrow(text);
  });
});

describe("application requests", () => {
  function setup(statuses: number[]) {
    const seen: { url: string; headers: Headers }[] = [];
    const fetchImpl = vi.fn(async (url: RequestInfo | URL, init?: RequestInit) => {
      seen.push({ url: String(url), headers: new Headers(init?.headers) });
      return new Response("x", { status: statuses.shift() ?? 200 });
    }) as unknown as typeof fetch;
    const tokens: boolean[] = [];
    const auth = {
      getAccessToken: async (forceRefresh: boolean) => {
        tokens.push(forceRefresh);
        return forceRefresh ? "fresh" : "stale";
      },
    };
    return { seen, tokens, request: createApplicationRequest("https://platform.test", auth, fetchImpl, () => "es-ES") };
  }

  it("retries a first 401 exactly once with a refreshed token and returns the second answer as it is", async () => {
    const { seen, tokens, request } = setup([401, 401]);
    const response = await request("/api/me", { headers: { "X-Client-Info": "desktop" } });
    expect(response.status).toBe(401);
    expect(tokens).toEqual([false, true]);
    expect(seen.map((s) => s.headers.get("authorization"))).toEqual(["Bearer stale", "Bearer fresh"]);
    expect(seen[1]!.headers.get("accept-language")).toBe("es-ES");
    expect(seen[1]!.headers.get("x-client-info")).toBe("desktop");
  });

  it("sends public requests once without a token", async () => {
    const { seen, tokens, request } = setup([401]);
    expect((await request("/api/onboarding/catalog")).status).toBe(401);
    expect(tokens).toEqual([]);
    expect(seen[0]!.headers.get("authorization")).toBeNull();
  });

  it("refuses an aborted request before asking for a token", async () => {
    const { tokens, request } = setup([]);
    const controller = new AbortController();
    controller.abort();
    await expect(request("/api/me", { signal: controller.signal })).rejects.toMatchObject({ name: "AbortError" });
    expect(tokens).toEqual([]);
  });
});

describe("application streams", () => {
  function streamOf(parts: string[], init: ResponseInit = { headers: { "content-type": "Text/Event-Stream" } }) {
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        for (const part of parts) controller.enqueue(new TextEncoder().encode(part));
        controller.close();
      },
    });
    return async () => new Response(body, init);
  }

  it("passes listed events in order, then reports the end once", async () => {
    const events: string[] = [];
    let errors = 0;
    const open = createApplicationStream(
      streamOf(["event: run\ndata: 1\n\nevent: other\ndata: x\n\nevent: ru", "n\ndata: 2\n\n"]),
    );
    await new Promise<void>((done) => {
      open("/api/agents/stream", ["run"], {
        onOpen: () => events.push("open"),
        onMessage: (type, data) => events.push(`${type}:${data}`),
        onError: () => {
          errors += 1;
          done();
        },
      });
    });
    expect(events).toEqual(["open", "run:1", "run:2"]);
    expect(errors).toBe(1);
  });

  it("treats a wrong content type as a failure and a closed stream as silent", async () => {
    const onError = vi.fn();
    const onOpen = vi.fn();
    createApplicationStream(streamOf([], { headers: { "content-type": "application/json" } }))("/api/x", [], {
      onOpen,
      onMessage: () => undefined,
      onError,
    });
    await vi.waitFor(() => expect(onError).toHaveBeenCalledTimes(1));
    expect(onOpen).not.toHaveBeenCalled();

    const quiet = vi.fn();
    const stream = createApplicationStream(streamOf(["data: 1\n\n"]))("/api/x", ["message"], {
      onOpen: quiet,
      onMessage: quiet,
      onError: quiet,
    });
    stream.close();
    stream.close();
    await new Promise((r) => setTimeout(r, 10));
    expect(quiet).not.toHaveBeenCalled();
  });
});

describe("session storage", () => {
  it("keeps items through the shell and replaces every failure with one error", async () => {
    const items = new Map<string, string>();
    const send = async (command: string, args: Record<string, unknown>) => {
      const key = args.key as string;
      if (command === "read_auth_session") return items.get(key) ?? null;
      if (command === "write_auth_session") return void items.set(key, args.value as string);
      if (command === "remove_auth_session") return void items.delete(key);
      throw new Error("unknown");
    };
    const storage = createSessionStorage(send);
    await storage.setItem("orvanel.auth.session", "v");
    expect(await storage.getItem("orvanel.auth.session")).toBe("v");
    await storage.removeItem("orvanel.auth.session");
    expect(await storage.getItem("orvanel.auth.session")).toBeNull();

    const broken = createSessionStorage(() => Promise.reject("The secret store is locked"));
    for (const operation of [() => broken.getItem("k"), () => broken.setItem("k", "v"), () => broken.removeItem("k")]) {
      const failure = await operation().catch((e: unknown) => e);
      expect(failure).toBeInstanceOf(SessionStorageError);
      expect(failure).toMatchObject({ name: "SessionStorageError", message: "Secure session storage is unavailable." });
    }
  });
});
