import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { AGENT_SETUP_KEY } from "../../../dashboard/src/lib/agent-setup";
import type { PlatformSnapshot } from "../platform/platform-runtime";
import {
  currentRoute,
  fakeAuth,
  fakePlatform,
  fakePorts,
  never,
  problem,
  readySnapshot,
  renderApp,
  resetWindow,
  staticRuntime,
} from "./fixtures.support";

// The workspace is loaded on demand and is large: load it once before the tests, not inside the first one's wait.
beforeAll(() => import("./DesktopWorkspace"), 60_000);
beforeEach(() => resetWindow());
afterEach(cleanup);

const marker = () => document.querySelector("[data-platform-state]");
const shown = (testId: string) => screen.findByTestId(testId, {}, { timeout: 3000 });

const STARTING: PlatformSnapshot = {
  client: null,
  auth: null,
  state: null,
  initializing: true,
  initializationError: null,
};

describe("start-up gates", () => {
  it("shows the spinner with the wordmark and version while the platform starts", async () => {
    renderApp(staticRuntime(STARTING), fakePorts().ports, fakePlatform());
    expect(screen.getByTestId("gate-initializing").getAttribute("aria-busy")).toBe("true");
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Lumaro");
    expect((await screen.findByTestId("application-version")).textContent).toBe("1.16.34");
    expect(marker()?.getAttribute("data-platform-state")).toBe("initializing");
  });

  it.each([
    ["secureStorage", "Couldn't open your saved sign-in", /saved sign-in in your keyring/],
    ["configuration", "Lumaro couldn't start", /connection settings couldn't be loaded/],
    ["authentication", "Couldn't restore your sign-in", /Your sign-in couldn't be restored/],
  ] as const)("names the failed stage %s and retries the whole start-up", (stage, title, message) => {
    const runtime = staticRuntime({ ...STARTING, initializing: false, initializationError: stage });
    renderApp(runtime, fakePorts().ports, fakePlatform());
    const alert = screen.getByRole("alert");
    expect(alert.querySelector("h2")?.textContent).toBe(title);
    expect(alert.textContent).toMatch(message);
    expect(marker()?.getAttribute("data-platform-state")).toBe(stage);
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(runtime.retry).toHaveBeenCalledTimes(1);
  });

  it("gives a signed-out user the agent creator, with the account step a click away, once the platform's configuration is read", async () => {
    const platform = fakePlatform();
    renderApp(staticRuntime(readySnapshot(platform, fakeAuth(null))), fakePorts().ports, platform);
    fireEvent.click(await screen.findByRole("button", { name: "Sign in" }));
    expect(await screen.findByRole("button", { name: "Continue in your browser" })).toBeTruthy();
    expect(screen.getByRole("heading", { name: "Welcome back" })).toBeTruthy();
    expect(marker()?.getAttribute("data-platform-state")).toBe("ready");
    expect(marker()?.getAttribute("data-session-phase")).toBe("signedOut");
    expect(platform.calls.some((call) => call.path === "/v1/me")).toBe(false);
  });

  it("asks to create the account when a set-up was made before signing in", async () => {
    const platform = fakePlatform();
    localStorage.setItem(AGENT_SETUP_KEY, JSON.stringify({ name: "Pip", personality: { kind: "vibe", vibe: "warm" } }));
    renderApp(staticRuntime(readySnapshot(platform, fakeAuth(null))), fakePorts().ports, platform);
    expect(await screen.findByRole("heading", { name: "Create your account" })).toBeTruthy();
  });

  it("offers another try when the platform's configuration cannot be read, then goes on", async () => {
    const platform = fakePlatform();
    let failures = 1;
    platform.on("GET /v1/client/configuration", () =>
      failures-- > 0
        ? problem(503, "service.unavailable")
        : Response.json({ dashboard_url: "https://app.example.com", signups_enabled: true }),
    );
    renderApp(staticRuntime(readySnapshot(platform, fakeAuth(null))), fakePorts().ports, platform);
    const gate = await shown("gate-connect-failed");
    expect(gate.querySelector("[role=alert]")?.textContent).toContain("Connecting your account");
    expect(gate.textContent).toContain("Couldn't reach your account.");
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(await shown("onboarding-creator")).toBeTruthy();
  });
});

describe("account gates of a signed-in user", () => {
  function signedIn(status: string) {
    const platform = fakePlatform();
    platform.setStatus(status);
    const auth = fakeAuth({ id: "user-1", email: "ana@example.com" });
    const view = renderApp(staticRuntime(readySnapshot(platform, auth)), fakePorts().ports, platform);
    return { platform, auth, view };
  }

  it.each([
    ["running", null, "workspace"],
    ["running", { started: true, ownerId: "user-1" }, "onboarding-arrival"],
    ["provisioning", null, "onboarding-arrival"],
    ["provisioning", { started: false }, "onboarding-arrival"],
    ["none", null, "onboarding-creator"],
    ["none", { started: false }, "onboarding-arrival"],
    ["evicted", null, "onboarding-restart"],
    ["failed", { started: false }, "onboarding-restart"],
    ["deleting", { started: true, ownerId: "user-1" }, "gate-deleting"],
  ] as const)("status %s with the saved set-up %j shows %s", async (status, setup, testId) => {
    if (setup !== null) {
      localStorage.setItem(
        AGENT_SETUP_KEY,
        JSON.stringify({ name: "Pip", personality: { kind: "vibe", vibe: "warm" }, ...setup }),
      );
    }
    signedIn(status);
    expect(await shown(testId)).toBeTruthy();
    expect(marker()?.getAttribute("data-session-phase")).toBe("signedIn");
  });

  it.each([
    ["running", "/home", true],
    ["running", "/ideas", false],
    ["provisioning", "/home", false],
  ] as const)(
    "with the status %s at %s, reads the main conversation's record before the deletion check lets the workspace show: %s",
    async (status, route, read) => {
      resetWindow(route);
      const platform = fakePlatform();
      platform.on("GET /v1/account/deletion", never);
      platform.setStatus(status);
      renderApp(staticRuntime(readySnapshot(platform, fakeAuth({ id: "user-1" }))), fakePorts().ports, platform);
      await waitFor(() => expect(platform.count("GET", "/v1/me")).toBe(1));
      if (read) await waitFor(() => expect(platform.count("GET", "/v1/agents/home")).toBe(1));
      else await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
      expect(platform.count("GET", "/v1/agents/home")).toBe(read ? 1 : 0);
      expect(screen.queryByTestId("workspace")).toBeNull();
    },
  );

  it("says the agent is being removed while the account deletes", async () => {
    signedIn("deleting");
    const gate = await shown("gate-deleting");
    expect(gate.textContent).toContain("Your agent is being removed");
    expect(gate.textContent).toContain("You can make a new one as soon as that's done.");
  });

  it("lets a user on an onboarding screen sign out", async () => {
    const { auth } = signedIn("none");
    fireEvent.click(await screen.findByRole("button", { name: "Sign out" }));
    expect(auth.signOut).toHaveBeenCalledTimes(1);
  });

  it("claims a set-up saved before sign-in for the user and drops another user's", async () => {
    localStorage.setItem(AGENT_SETUP_KEY, JSON.stringify({ name: "Pip", personality: { kind: "vibe", vibe: "warm" } }));
    signedIn("provisioning");
    await shown("onboarding-arrival");
    expect(JSON.parse(localStorage.getItem(AGENT_SETUP_KEY)!).ownerId).toBe("user-1");
    cleanup();
    localStorage.setItem(
      AGENT_SETUP_KEY,
      JSON.stringify({
        name: "Pip",
        personality: { kind: "vibe", vibe: "warm" },
        ownerId: "someone-else",
        started: true,
      }),
    );
    signedIn("running");
    await shown("workspace");
    expect(localStorage.getItem(AGENT_SETUP_KEY)).toBeNull();
  });

  it("shows the saved-details failure for an unreadable set-up; trying again clears it", async () => {
    localStorage.setItem(
      AGENT_SETUP_KEY,
      JSON.stringify({ name: "x".repeat(65), personality: { kind: "vibe", vibe: "warm" } }),
    );
    signedIn("running");
    const gate = await shown("gate-saved-failed");
    expect(gate.textContent).toContain("Your saved details didn't load");
    expect(gate.textContent).toContain("Start again to choose your agent.");
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(await shown("workspace")).toBeTruthy();
    expect(localStorage.getItem(AGENT_SETUP_KEY)).toBeNull();
  });

  it("says the details could not be saved when claiming the set-up cannot write", async () => {
    localStorage.setItem(AGENT_SETUP_KEY, JSON.stringify({ name: "Pip", personality: { kind: "vibe", vibe: "warm" } }));
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (this: Storage, key: string, value: string) {
      if (key === AGENT_SETUP_KEY) throw new DOMException("full", "QuotaExceededError");
      setItem.call(this, key, value);
    };
    try {
      signedIn("running");
      const gate = await shown("gate-saved-failed");
      expect(gate.textContent).toContain("Your agent's details couldn't be saved. Allow site data and try again.");
    } finally {
      Storage.prototype.setItem = setItem;
    }
  });

  it("shows the account failure when the account record never loaded, and tries again", async () => {
    const platform = fakePlatform();
    let failing = true;
    platform.on("GET /v1/me", () =>
      failing
        ? problem(500, "server.error")
        : Response.json({ customer_id: null, dashboard_url: "https://app.example.com", group: "g", status: "running" }),
    );
    renderApp(staticRuntime(readySnapshot(platform, fakeAuth({ id: "user-1" }))), fakePorts().ports, platform);
    expect(await screen.findByTestId("gate-account-loading")).toBeTruthy();
    const gate = await screen.findByTestId("gate-account-failed", {}, { timeout: 12_000 });
    expect(gate.textContent).toContain("Your account didn't load");
    expect(gate.textContent).toContain("Check your connection and try again.");
    failing = false;
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(await shown("workspace")).toBeTruthy();
  }, 20_000);

  it("reads the account record every three seconds, so a change of status replaces the workspace", async () => {
    const { platform } = signedIn("running");
    await shown("workspace");
    platform.setStatus("deleting");
    expect(await screen.findByTestId("gate-deleting", {}, { timeout: 4500 })).toBeTruthy();
    expect(platform.count("GET", "/v1/me")).toBeGreaterThanOrEqual(2);
  }, 10_000);

  it("starts a new session for another user, dropping the previous user's state", async () => {
    const platform = fakePlatform();
    const first = fakeAuth({ id: "user-1" });
    const runtime = staticRuntime(readySnapshot(platform, first));
    renderApp(runtime, fakePorts().ports, platform);
    await shown("workspace");
    const before = platform.count("GET", "/v1/client/configuration");
    platform.setStatus("none");
    act(() => runtime.publish(readySnapshot(platform, fakeAuth({ id: "user-2" }))));
    expect(await shown("onboarding-creator")).toBeTruthy();
    expect(platform.count("GET", "/v1/client/configuration")).toBe(before + 1);
  });
});

describe("application menu at the root", () => {
  it("opens the About dialog with the version, focusing Close", async () => {
    const { ports, menu } = fakePorts({ getApplicationVersion: async () => "2.0.1" });
    renderApp(staticRuntime(STARTING), ports, fakePlatform());
    await screen.findByTestId("application-version");
    act(() => menu("about"));
    const dialog = await screen.findByTestId("about-dialog");
    expect(dialog.textContent).toContain("Lumaro");
    expect(dialog.textContent).toContain("Your personal agent, with your conversations and connected apps.");
    await waitFor(() => expect(screen.getByTestId("about-version").textContent).toBe("Version 2.0.1"));
    await waitFor(() => expect(document.activeElement?.textContent).toBe("Close"));
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    await waitFor(() => expect(screen.queryByTestId("about-dialog")).toBeNull());
  });

  it.each([
    ["a loading version", () => never(), "Loading application information…"],
    [
      "the shell's refusal text",
      () => Promise.reject("The application is not ready."),
      "The application is not ready.",
    ],
    ["an error's message", () => Promise.reject(new Error("No version.")), "No version."],
    ["a failure without text", () => Promise.reject(new Error("")), "Application information is unavailable."],
  ])("About shows %s", async (_name, getVersion, text) => {
    const { ports, menu } = fakePorts();
    renderApp(
      staticRuntime(STARTING),
      { ...ports, getApplicationVersion: getVersion as () => Promise<string> },
      fakePlatform(),
    );
    await act(async () => undefined);
    act(() => menu("about"));
    await waitFor(() => expect(screen.getByTestId("about-version").textContent).toBe(text));
  });

  it("opens the account settings from Settings only for a signed-in user", async () => {
    const signedOut = fakePlatform();
    const outPorts = fakePorts();
    renderApp(staticRuntime(readySnapshot(signedOut, fakeAuth(null))), outPorts.ports, signedOut);
    await shown("onboarding-creator");
    act(() => outPorts.menu("settings"));
    expect(currentRoute()).toBe("/home");
    cleanup();

    const platform = fakePlatform();
    const { ports, menu } = fakePorts();
    renderApp(staticRuntime(readySnapshot(platform, fakeAuth({ id: "user-1" }))), ports, platform);
    await shown("workspace");
    act(() => menu("settings"));
    expect(currentRoute()).toBe("/config/account");
    expect(await screen.findByTestId("screen-account")).toBeTruthy();
  });

  it("shows a failed menu subscription above the gate screens", async () => {
    const { ports } = fakePorts({ subscribeMenu: () => Promise.reject("no menu") });
    renderApp(staticRuntime(STARTING), ports, fakePlatform());
    expect((await screen.findByTestId("menu-unavailable")).textContent).toBe("Desktop menu actions are unavailable.");
  });
});
