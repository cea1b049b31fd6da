import { act, cleanup, render, screen } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { AuthSession } from "@lumaro/auth";
import { PlatformClient } from "@lumaro/client";
import { DesktopLocaleProvider } from "@lumaro/localization";
import {
  approvedTokenHash,
  memoryStorage,
  setFaults,
  startPlatform,
  type Platform,
} from "../../../packages/auth/test/platform";
import type { PlatformSnapshot } from "../platform/platform-runtime";
import { createAgentPlatformApp } from "./AgentPlatformApp";
import { fakePorts, resetWindow, staticRuntime } from "./fixtures.support";

const EMAIL = "home@example.com";
const GREETING = "Hi, I'm your Lumaro agent. Tell me what you'd like to work on.";
const HISTORY_PATH = "/v1/agents/sessions/*/messages";

let platform: Platform;
let auth: AuthSession;

async function platformJson(method: string, path: string, body?: unknown, token?: string) {
  const response = await fetch(platform.url + path, {
    method,
    headers: {
      Accept: "application/json",
      ...(body === undefined ? {} : { "Content-Type": "application/json" }),
      ...(token ? { Authorization: `Bearer ${token}` } : {}),
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return { status: response.status, body: (await response.json().catch(() => null)) as any };
}

beforeAll(async () => {
  platform = await startPlatform({ faults: true });
  const made = await platformJson("POST", "/__dev/agents", { email: EMAIL });
  if (made.status !== 201) throw new Error(`the test agent was not made: ${made.status}`);
  auth = new AuthSession({ url: platform.url, publishableKey: platform.key, storage: memoryStorage() });
  await auth.initialize();
  await auth.verifyOneTimeToken(await approvedTokenHash(platform, EMAIL));
  const token = await auth.getAccessToken(false);
  await platformJson("POST", "/v1/agents/hello", {}, token);
  const home = (await platformJson("GET", "/v1/agents/home", undefined, token)).body as { id: string };
  for (let attempt = 0; ; attempt += 1) {
    const history = await platformJson("GET", `/v1/agents/sessions/${home.id}/messages`, undefined, token);
    if (JSON.stringify(history.body).includes(GREETING)) break;
    if (attempt > 100) throw new Error("the greeting never reached the history");
    await new Promise((done) => setTimeout(done, 50));
  }
}, 60_000);

afterAll(async () => {
  auth?.dispose();
  await platform?.dispose();
});

afterEach(async () => {
  cleanup();
  await setFaults(platform, {});
});

function openApp() {
  resetWindow("/home");
  const snapshot: PlatformSnapshot = {
    client: new PlatformClient({ baseUrl: platform.url, tokens: auth }),
    auth: auth as unknown as PlatformSnapshot["auth"],
    platformUrl: platform.url,
    state: auth.getSnapshot() as PlatformSnapshot["state"],
    initializing: false,
    initializationError: null,
  };
  const desktop = fakePorts();
  const App = createAgentPlatformApp(desktop.ports, { runtime: staticRuntime(snapshot), fetch: globalThis.fetch });
  render(
    <DesktopLocaleProvider storage={() => ({ setItem: () => undefined })}>
      <App />
    </DesktopLocaleProvider>,
  );
}

const go = (route: string) =>
  act(() => void window.dispatchEvent(new CustomEvent("lumaro-navigate", { detail: route })));

describe("the home conversation against the development platform", () => {
  it("lands a user whose agent runs in the workspace and shows the greeting once the history is read", async () => {
    openApp();
    expect(await screen.findByTestId("home-loading", {}, { timeout: 10_000 })).toBeTruthy();
    const conversation = await screen.findByTestId("home-conversation", {}, { timeout: 10_000 });
    expect(conversation.textContent).toContain(GREETING);
    const messages = [...conversation.querySelectorAll("[data-message-id]")];
    expect(messages).toHaveLength(1);
    expect(messages[0]!.textContent).toContain(GREETING);
  }, 20_000);

  it("reads the history again whenever the screen opens, showing the placeholder until it has", async () => {
    openApp();
    await screen.findByTestId("home-conversation", {}, { timeout: 10_000 });
    go("/ideas");
    await screen.findByTestId("screen-ideas");
    await setFaults(platform, { latency_ms: 300 });
    go("/home");
    expect(screen.getByTestId("home-loading")).toBeTruthy();
    expect((await screen.findByTestId("home-conversation", {}, { timeout: 10_000 })).textContent).toContain(GREETING);
  }, 20_000);

  it("shows the failure after the history keeps failing, and its retry reads it again", async () => {
    await setFaults(platform, { statuses: [{ method: "GET", path: HISTORY_PATH, status: 503, times: 4 }] });
    openApp();
    const failed = await screen.findByTestId("home-failed", {}, { timeout: 15_000 });
    expect(failed.textContent).toContain("Your conversation didn't load");
    expect(failed.textContent).toContain("Check your connection and try again.");
    act(() => screen.getByRole("button", { name: "Try again" }).click());
    expect((await screen.findByTestId("home-conversation", {}, { timeout: 10_000 })).textContent).toContain(GREETING);
  }, 30_000);
});
