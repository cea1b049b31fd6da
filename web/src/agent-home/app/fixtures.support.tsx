/** Test support: a small in-test platform, a sign-in session, desktop ports and a runtime to drive the application. */
import { render, screen } from "@testing-library/react";
import { vi } from "vitest";
import { PlatformClient } from "@lumaro/client";
import { DesktopLocaleProvider } from "@lumaro/localization";
import { answers, customerConfig } from "../../../packages/client/test/fixtures";
import type { ApplicationMenuAction } from "../desktop/application-menu";
import type { PlatformSnapshot } from "../platform/platform-runtime";
import { createAgentPlatformApp, type AppPlatformRuntime } from "./AgentPlatformApp";
import type { DesktopPorts } from "./ports";

export const PLATFORM_URL = "http://platform.test";

export interface PlatformCall {
  readonly method: string;
  readonly path: string;
  readonly body: unknown;
}

type Answer = (call: PlatformCall) => Response | Promise<Response>;

export const json = (body: unknown, status = 200, headers: Record<string, string> = {}) =>
  new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json", ...headers } });

export const problem = (status: number, code: string) =>
  json({ type: "about:blank", title: "Failed", status, detail: "", instance: "", code }, status);

/** A promise that never settles, for an answer that never comes. */
export const never = () => new Promise<never>(() => undefined);

export const agentConfig = (overrides: { name?: string; paused?: boolean } = {}) => ({
  ...customerConfig,
  agent: { ...customerConfig.agent, name: overrides.name ?? "Nova" },
  user: { ...customerConfig.user, language: "en" },
  autonomy: { paused: overrides.paused ?? false },
});

/**
 * The platform's answers by "METHOD /path" (a "*" stands for one segment),
 * each replaceable by a test; every call is recorded.
 */
export function fakePlatform() {
  const calls: PlatformCall[] = [];
  let status = "running";
  let config: unknown = agentConfig();
  const routes = new Map<string, Answer>([
    ["GET /v1/client/configuration", () => json(answers.clientConfiguration)],
    ["GET /v1/me", () => json({ ...answers.account, status })],
    ["GET /v1/account/deletion", () => json(answers.accountDeletionState)],
    ["GET /v1/agents/config", () => json(config, 200, { ETag: '"1"' })],
    [
      "PUT /v1/agents/config",
      (call) => {
        config = call.body;
        return json(config, 200, { ETag: '"2"' });
      },
    ],
    ["GET /v1/agents/home", () => json(answers.home)],
    ["GET /v1/agents/sessions/*/messages", () => json(answers.historyPage)],
    ["GET /v1/agents/ideas", () => json(answers.ideasView)],
    ["GET /v1/agents/jobs", () => json(answers.jobPage)],
    ["POST /v1/agents/chats", () => json({ ...answers.sideChat, id: "side-7" }, 201)],
  ]);
  const find = (method: string, path: string): Answer | undefined => {
    for (const [key, answer] of routes) {
      const [routeMethod, pattern] = key.split(" ") as [string, string];
      const expression = new RegExp(`^${pattern.replace(/\*/g, "[^/]+")}$`);
      if (routeMethod === method && expression.test(path)) return answer;
    }
    return undefined;
  };
  const fetchImpl = async (input: RequestInfo | URL, init: RequestInit = {}): Promise<Response> => {
    const url = new URL(typeof input === "string" || input instanceof URL ? input : input.url);
    const method = (init.method ?? "GET").toUpperCase();
    let body: unknown = undefined;
    if (typeof init.body === "string") body = JSON.parse(init.body);
    const call = { method, path: url.pathname, body };
    calls.push(call);
    const answer = find(method, url.pathname);
    return answer ? answer(call) : problem(404, "route.not_found");
  };
  return {
    fetch: fetchImpl as typeof fetch,
    calls,
    /** Replaces one route's answer. */
    on(route: string, answer: Answer) {
      routes.set(route, answer);
    },
    setStatus(next: string) {
      status = next;
    },
    setConfig(next: unknown) {
      config = next;
    },
    count: (method: string, path: string) =>
      calls.filter((call) => call.method === method && call.path === path).length,
  };
}

export type FakePlatform = ReturnType<typeof fakePlatform>;

/** A sign-in session for one user (or nobody), with every operation the application uses. */
export function fakeAuth(user: { id: string; email?: string } | null) {
  const state = { phase: user ? "signedIn" : "signedOut", user, error: null } as const;
  return {
    state,
    initialize: async () => undefined,
    getSnapshot: () => state,
    subscribe: () => () => undefined,
    setActive: () => undefined,
    dispose: () => undefined,
    getAccessToken: async () => "access-token",
    verifyOneTimeToken: never,
    signOut: vi.fn(async () => undefined),
    signOutOtherDevices: vi.fn(async () => undefined),
    changeEmail: vi.fn(async () => undefined),
    changePassword: vi.fn(async () => undefined),
    changeLanguage: vi.fn(async () => undefined),
    hasAppleIdentity: () => false,
  };
}

export type FakeAuth = ReturnType<typeof fakeAuth>;

/** A runtime whose snapshots the test publishes. */
export function staticRuntime(initial: PlatformSnapshot) {
  let snapshot = initial;
  const listeners = new Set<() => void>();
  const runtime = {
    getSnapshot: () => snapshot,
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    ensureStarted: () => undefined,
    retry: vi.fn(async () => undefined),
    setActive: () => undefined,
    publish(next: PlatformSnapshot) {
      snapshot = next;
      listeners.forEach((listener) => listener());
    },
  };
  return runtime satisfies AppPlatformRuntime & { publish(next: PlatformSnapshot): void };
}

/** The snapshot of a runtime that started against the fake platform, for this user (or nobody). */
export function readySnapshot(platform: FakePlatform, auth: FakeAuth): PlatformSnapshot {
  return {
    client: new PlatformClient({ baseUrl: PLATFORM_URL, tokens: auth, fetch: platform.fetch }),
    auth: auth as unknown as PlatformSnapshot["auth"],
    platformUrl: PLATFORM_URL,
    state: auth.state as PlatformSnapshot["state"],
    initializing: false,
    initializationError: null,
  };
}

/** Desktop ports that record what the application asks and let the test play the native menu. */
export function fakePorts(overrides: Partial<DesktopPorts> = {}) {
  const listeners = new Set<(action: ApplicationMenuAction) => void>();
  const paused: boolean[] = [];
  const ports: DesktopPorts = {
    subscribeMenu: async (next) => {
      listeners.add(next);
      return () => listeners.delete(next);
    },
    getApplicationVersion: async () => "1.16.34",
    useAppearance: () => ({ appearance: "light", preference: "system", setPreference: async () => undefined }),
    openExternal: vi.fn(async () => undefined),
    saveFile: vi.fn(async () => undefined),
    captureScreenshot: vi.fn(async () => undefined),
    startDictation: vi.fn(async () => undefined),
    setAgentPaused: async (value) => {
      paused.push(value);
    },
    mountInteractiveTool: vi.fn(async () => "interactive-tool-1"),
    updateInteractiveTool: vi.fn(async () => undefined),
    unmountInteractiveTool: vi.fn(async () => undefined),
    ...overrides,
  };
  return {
    ports,
    paused,
    /** Plays one action of the native menu to everyone who listens now. */
    menu(action: ApplicationMenuAction) {
      for (const listener of [...listeners]) listener(action);
    },
  };
}

const noStorage = () => ({ setItem: () => undefined });

/** Renders the application's root over a runtime, ports and the fake platform's transport. */
export function renderApp(runtime: AppPlatformRuntime, ports: DesktopPorts, platform: FakePlatform) {
  const App = createAgentPlatformApp(ports, { runtime, fetch: platform.fetch });
  return render(
    <DesktopLocaleProvider storage={noStorage}>
      <App />
    </DesktopLocaleProvider>,
  );
}

/** Puts the window at a route with a fresh history and empty storages. */
export function resetWindow(route = "/home") {
  window.history.replaceState(null, "", `#${route}`);
  window.sessionStorage.clear();
  window.localStorage.clear();
  document.title = "Lumaro";
}

/** The route the window shows. */
export const currentRoute = () => window.location.hash.slice(1);

/** Renders the application for a signed-in user whose agent runs, at a route, once the workspace shows. */
export async function openWorkspace(route = "/home", platform: FakePlatform = fakePlatform()) {
  resetWindow(route);
  const desktop = fakePorts();
  const auth = fakeAuth({ id: "user-1", email: "ana@example.com" });
  const view = renderApp(staticRuntime(readySnapshot(platform, auth)), desktop.ports, platform);
  await screen.findByTestId("workspace", {}, { timeout: 3000 });
  return { platform, desktop, auth, view };
}
