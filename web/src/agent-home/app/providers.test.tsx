import { useQueryClient } from "@tanstack/react-query";
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DRAFT_KEY } from "@lumaro/core";
import { DesktopLocaleProvider, localization } from "@lumaro/localization";
import { useApplicationRuntime, type ApplicationRuntime } from "../../../dashboard/src/application/runtime";
import { AGENT_SETUP_KEY } from "../../../dashboard/src/lib/agent-setup";
import { ApplicationErrorBoundary } from "./ApplicationErrorBoundary";
import { ACCOUNT_SESSION_CHANGED, DesktopProviders, emailChangeRedirect } from "./DesktopProviders";
import { fakeAuth, fakePlatform, fakePorts, resetWindow, type FakeAuth } from "./fixtures.support";
import { ROOT_MISSING, startApplication } from "../start";

beforeEach(() => resetWindow());
afterEach(() => {
  cleanup();
  localization.setLocale("en");
});

function renderProviders(auth: FakeAuth, userId: string | null) {
  const seen: { runtime?: ApplicationRuntime; cache?: ReturnType<typeof useQueryClient> } = {};
  function Probe() {
    seen.runtime = useApplicationRuntime();
    seen.cache = useQueryClient();
    return null;
  }
  const { ports } = fakePorts();
  render(
    <DesktopLocaleProvider storage={() => ({ setItem: () => undefined })}>
      <DesktopProviders
        platformUrl="http://platform.test"
        dashboardUrl="https://app.example.com/"
        auth={auth}
        userId={userId}
        email="ana@example.com"
        ports={ports}
        fetch={fakePlatform().fetch}
      >
        {() => <Probe />}
      </DesktopProviders>
    </DesktopLocaleProvider>,
  );
  return { runtime: seen.runtime!, cache: seen.cache!, ports };
}

describe("the application runtime", () => {
  it("hands screens the desktop's features", async () => {
    const auth = fakeAuth({ id: "user-1" });
    const { runtime, ports } = renderProviders(auth, "user-1");
    expect(runtime).toMatchObject({ platform: "desktop", dashboardUrl: "https://app.example.com/" });
    expect(runtime.notifications).toBeDefined();
    expect(runtime.account).toMatchObject({
      userId: "user-1",
      email: "ana@example.com",
      security: { usesAppleSignIn: false },
    });
    expect(runtime.appearance).toMatchObject({ theme: "system", resolvedTheme: "light" });
    await runtime.saveFile("notes.md", "text/markdown", new Uint8Array([1, 2]));
    expect(ports.saveFile).toHaveBeenCalledWith("notes.md", new Uint8Array([1, 2]));
    await runtime.navigateExternal("https://example.com/");
    expect(ports.openExternal).toHaveBeenCalledWith("https://example.com/");
    await runtime.account.security.changeEmail("new@example.com");
    expect(auth.changeEmail).toHaveBeenCalledWith(
      "new@example.com",
      "https://app.example.com/auth/callback?next=%2Fconfig%2Faccount",
    );
  });

  it("sends an e-mail change back to the dashboard's callback, then the account page", () => {
    expect(emailChangeRedirect("https://app.example.com/some/page")).toBe(
      "https://app.example.com/auth/callback?next=%2Fconfig%2Faccount",
    );
  });
});

describe("completing an account deletion", () => {
  function seed() {
    localStorage.setItem(DRAFT_KEY, JSON.stringify({ name: "Pip" }));
    localStorage.setItem(AGENT_SETUP_KEY, JSON.stringify({ name: "Pip" }));
  }

  it.each([
    ["another user than the runtime's", "user-1", "user-1", "user-2"],
    ["a session that now belongs to someone else", "user-1", "user-9", "user-1"],
  ])("refuses for %s and keeps everything", async (_name, runtimeUser, sessionUser, expected) => {
    seed();
    const auth = fakeAuth({ id: sessionUser });
    const { runtime } = renderProviders(auth, runtimeUser);
    await expect(runtime.account.completeDeletion(expected)).rejects.toThrow(ACCOUNT_SESSION_CHANGED);
    expect(auth.signOut).not.toHaveBeenCalled();
    expect(localStorage.getItem(DRAFT_KEY)).not.toBeNull();
    expect(localStorage.getItem(AGENT_SETUP_KEY)).not.toBeNull();
  });

  it("clears the draft and the set-up, signs out and empties the cache", async () => {
    seed();
    const auth = fakeAuth({ id: "user-1" });
    const { runtime, cache } = renderProviders(auth, "user-1");
    cache.setQueryData(["me"], { status: "running" });
    await act(() => runtime.account.completeDeletion("user-1"));
    expect(localStorage.getItem(DRAFT_KEY)).toBeNull();
    expect(localStorage.getItem(AGENT_SETUP_KEY)).toBeNull();
    expect(auth.signOut).toHaveBeenCalledTimes(1);
    expect(cache.getQueryData(["me"])).toBeUndefined();
  });
});

describe("the entry", () => {
  it("applies the start-up locale, then stops without a root element", () => {
    const page = document.implementation.createHTMLDocument("no root");
    localStorage.setItem("lumaro.locale", "es");
    expect(() => startApplication({ document: page, app: () => null, account: () => null })).toThrow(ROOT_MISSING);
    expect(page.documentElement.lang).toBe("es-ES");
  });

  it("replaces the window with the error, logged and reported, and a reload button", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const report = vi.fn();
    const reload = vi.fn();
    function Broken(): never {
      throw new Error("The screen broke.");
    }
    render(
      <ApplicationErrorBoundary report={report} reload={reload}>
        <Broken />
      </ApplicationErrorBoundary>,
    );
    expect(screen.getByRole("alert").textContent).toBe("The screen broke.");
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Lumaro");
    expect(error.mock.calls.some(([first]) => first === "Lumaro could not render.")).toBe(true);
    expect(report).toHaveBeenCalledWith(expect.objectContaining({ message: "The screen broke." }));
    act(() => screen.getByRole("button", { name: "Reload Lumaro" }).click());
    expect(reload).toHaveBeenCalledTimes(1);
    error.mockRestore();
  });
});
