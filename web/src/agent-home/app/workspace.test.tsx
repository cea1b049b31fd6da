import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import {
  agentConfig,
  currentRoute,
  fakeAuth,
  fakePlatform,
  fakePorts,
  json,
  never,
  openWorkspace,
  problem,
  readySnapshot,
  renderApp,
  resetWindow,
  staticRuntime,
} from "./fixtures.support";
import { localization } from "@lumaro/localization";
import { answers } from "../../../packages/client/test/fixtures";
import { shimCommandList } from "../../../dashboard/src/components/search/cmdk.support";

shimCommandList();

const WIDE = 1280;

function setWidth(width: number) {
  Object.defineProperty(window, "innerWidth", { configurable: true, value: width });
  act(() => void window.dispatchEvent(new Event("resize")));
}

// The workspace and its screens are loaded on demand and are large: load them once before the tests, not inside
// the first one's wait.
beforeAll(
  () =>
    Promise.all([
      import("./DesktopWorkspace"),
      import("../../../dashboard/src/components/home/HomeView"),
      import("../../../dashboard/src/components/chat/ChatView"),
      import("../../../dashboard/src/components/account/AccountScreen"),
      import("../../../dashboard/src/components/goals/GoalsScreen"),
    ]),
  60_000,
);

beforeEach(() => {
  resetWindow();
  Object.defineProperty(window, "innerWidth", { configurable: true, value: WIDE });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const go = (route: string) =>
  act(() => void window.dispatchEvent(new CustomEvent("lumaro-navigate", { detail: route })));
const toast = (text: string) => screen.findByText(text, {}, { timeout: 3000 });

describe("the workspace frame", () => {
  it("shows the sidebar's agent card and screens, and the home conversation", async () => {
    await openWorkspace();
    expect(screen.getByTestId("workspace")).not.toBeNull();
    expect(screen.getByRole("banner", { name: "Window toolbar" }).hasAttribute("data-shell-drag-region")).toBe(true);
    const card = await screen.findByRole("link", { name: "Nova · Ready" });
    expect(card.getAttribute("href")).toBe("#/home");
    const sidebar = screen.getByTestId("sidebar");
    expect(
      within(sidebar)
        .getAllByRole("link")
        .map((link) => link.getAttribute("href")),
    ).toEqual(["#/home", "#/ideas", "#/goals", "#/scheduled", "#/library", "#/apps"]);
    expect((await screen.findByTestId("sidebar-ideas-badge")).textContent).toBe("1");
    expect(await screen.findByTestId("home-conversation")).toBeTruthy();
  });

  it("adopts the language of the agent's configuration", async () => {
    const platform = fakePlatform();
    platform.setConfig({ ...agentConfig(), user: { ...agentConfig().user, language: "es" } });
    try {
      await openWorkspace("/home", platform);
      expect(await screen.findByText("Objetivos")).toBeTruthy();
      expect(screen.getByTestId("toolbar-back").getAttribute("aria-label")).toBe("Atrás");
    } finally {
      cleanup();
      localization.setLocale("en");
    }
  });

  it("lists the settings pages under /config, the agent's ones under its name", async () => {
    await openWorkspace("/config/account");
    const nav = within(screen.getByTestId("sidebar")).getByRole("navigation");
    expect(
      within(nav)
        .getAllByRole("link")
        .map((link) => link.getAttribute("href")),
    ).toEqual([
      "#/config/account",
      "#/config/notifications",
      "#/config/permissions",
      "#/config/sign-ins",
      "#/config/memory",
    ]);
    expect(await within(nav).findByRole("heading", { name: "Nova" })).toBeTruthy();
    expect(within(nav).getByRole("link", { name: "Account" }).getAttribute("aria-current")).toBe("page");
  });

  it("titles the window after the page and back to Lumaro when the workspace goes", async () => {
    const { view } = await openWorkspace();
    await waitFor(() => expect(document.title).toBe("Your agent | Lumaro"));
    fireEvent.click(screen.getByTestId("sidebar-nav-ideas"));
    await waitFor(() => expect(document.title).toBe("Ideas | Lumaro"));
    go("/ideas?panel=about");
    await waitFor(() => expect(document.title).toBe("About Nova | Lumaro"));
    view.unmount();
    expect(document.title).toBe("Lumaro");
  });

  it("enables the toolbar's back and forward buttons as the navigation allows", async () => {
    await openWorkspace();
    const back = screen.getByTestId("toolbar-back") as HTMLButtonElement;
    const forward = screen.getByTestId("toolbar-forward") as HTMLButtonElement;
    expect([back.disabled, forward.disabled, back.getAttribute("aria-label")]).toEqual([true, true, "Back"]);
    fireEvent.click(screen.getByTestId("sidebar-nav-goals"));
    expect(await screen.findByTestId("screen-goals")).toBeTruthy();
    expect(back.disabled).toBe(false);
    fireEvent.click(back);
    await waitFor(() => expect(currentRoute()).toBe("/home"));
    await waitFor(() => expect(forward.disabled).toBe(false));
    fireEvent.click(forward);
    expect(await screen.findByTestId("screen-goals")).toBeTruthy();
  });

  it("signs out and opens the settings from the account menu", async () => {
    const { auth } = await openWorkspace();
    fireEvent.click(screen.getByTestId("account-menu"));
    fireEvent.click(await screen.findByTestId("account-menu-settings"));
    expect(await screen.findByTestId("screen-account")).toBeTruthy();
    fireEvent.click(screen.getByTestId("account-menu"));
    fireEvent.click(await screen.findByTestId("account-menu-sign-out"));
    expect(auth.signOut).toHaveBeenCalledTimes(1);
  });

  it("offers the analytics choice on the Account page, between the account rows and signing out", async () => {
    await openWorkspace("/config/account");
    const privacy = await screen.findByRole("region", { name: "Privacy" });
    const usage = within(privacy).getByRole("switch", { name: "Usage analytics" });
    expect(usage.getAttribute("aria-checked")).toBe("false");
    fireEvent.click(usage);
    await waitFor(() => expect(usage.getAttribute("aria-checked")).toBe("true"));
    const sections = [...screen.getByTestId("screen-account").querySelectorAll("section")];
    expect(sections.indexOf(privacy)).toBe(1);
  });

  it("shows a failed sign-out as a notice", async () => {
    const { auth } = await openWorkspace();
    auth.signOut.mockRejectedValueOnce(new Error("The sign-out did not reach the service."));
    fireEvent.click(screen.getByTestId("account-menu"));
    fireEvent.click(await screen.findByTestId("account-menu-sign-out"));
    expect(await toast("The sign-out did not reach the service.")).toBeTruthy();
  });
});

describe("the sidebar on narrow windows", () => {
  const sidebarOpen = () => screen.getByTestId("sidebar").getAttribute("data-open") === "true";

  it("at 700 px closes on every navigation, and the dismiss layer closes it too", async () => {
    setWidth(700);
    await openWorkspace();
    expect(sidebarOpen()).toBe(false);
    const toggle = screen.getByTestId("toolbar-sidebar");
    expect(toggle.getAttribute("title")).toBe("Show sidebar (Ctrl+B)");
    fireEvent.click(toggle);
    expect(sidebarOpen()).toBe(true);
    expect(toggle.getAttribute("title")).toBe("Hide sidebar (Ctrl+B)");
    fireEvent.click(screen.getByTestId("sidebar-nav-ideas"));
    await waitFor(() => expect(sidebarOpen()).toBe(false));
    fireEvent.click(toggle);
    fireEvent.click(screen.getByRole("button", { name: "Close sidebar" }));
    expect(sidebarOpen()).toBe(false);
    setWidth(800);
    expect(sidebarOpen()).toBe(true);
  });

  it("at 800 px stays as the user left it", async () => {
    setWidth(800);
    await openWorkspace();
    expect(sidebarOpen()).toBe(true);
    expect(screen.queryByRole("button", { name: "Close sidebar" })).toBeNull();
    go("/ideas");
    expect(sidebarOpen()).toBe(true);
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "b", ctrlKey: true, cancelable: true })));
    expect(sidebarOpen()).toBe(false);
    go("/goals");
    expect(sidebarOpen()).toBe(false);
    setWidth(700);
    setWidth(800);
    expect(sidebarOpen()).toBe(true);
  });
});

describe("menu actions in the workspace", () => {
  it("search opens the search dialog, whose Settings destination opens the account page", async () => {
    const { desktop } = await openWorkspace();
    act(() => desktop.menu("search"));
    const dialog = await screen.findByTestId("search-dialog");
    fireEvent.click(within(dialog).getByRole("option", { name: "Settings" }));
    expect(await screen.findByTestId("screen-account")).toBeTruthy();
    expect(currentRoute()).toBe("/config/account");
    await waitFor(() => expect(screen.queryByTestId("search-dialog")).toBeNull());
  });

  it("a new side chat is created on the platform and opened; a failure is a notice", async () => {
    const { desktop, platform } = await openWorkspace();
    act(() => desktop.menu("new-side-chat"));
    await waitFor(() => expect(currentRoute()).toBe("/chat/side-7"));
    expect(await screen.findByTestId("screen-chat")).toBeTruthy();
    platform.on("POST /v1/agents/chats", () => problem(503, "service.unavailable"));
    act(() => desktop.menu("new-side-chat"));
    expect(await toast("A new chat couldn't start. Try again in a moment.")).toBeTruthy();
  });

  it("pause does nothing while the configuration loads", async () => {
    const platform = fakePlatform();
    platform.on("GET /v1/agents/config", () => never());
    const { desktop } = await openWorkspace("/home", platform);
    act(() => desktop.menu("pause"));
    await act(async () => undefined);
    expect(screen.queryByTestId("pause-confirm")).toBeNull();
    expect(desktop.paused).toEqual([]);
  });

  it("pause asks first, writes the paused configuration and mirrors it to the Agent menu", async () => {
    const { desktop, platform } = await openWorkspace();
    await waitFor(() => expect(desktop.paused).toEqual([false]));
    act(() => desktop.menu("pause"));
    const dialog = await screen.findByTestId("pause-confirm");
    expect(dialog.textContent).toContain("Pause Nova?");
    expect(dialog.textContent).toContain(
      "Scheduled tasks, app triggers and check-ins stop until you resume. You can still chat.",
    );
    fireEvent.click(within(dialog).getByRole("button", { name: "Cancel" }));
    await waitFor(() => expect(screen.queryByTestId("pause-confirm")).toBeNull());
    expect(platform.count("PUT", "/v1/agents/config")).toBe(0);

    act(() => desktop.menu("pause"));
    fireEvent.click(within(await screen.findByTestId("pause-confirm")).getByRole("button", { name: "Pause" }));
    await waitFor(() => expect(desktop.paused).toEqual([false, true]));
    const written = platform.calls.find((call) => call.method === "PUT")!.body as { autonomy: { paused: boolean } };
    expect(written.autonomy.paused).toBe(true);
    expect(await screen.findByRole("link", { name: "Nova · Paused" })).toBeTruthy();
  });

  it("a pause refused as stale says the app's conflict text, not the platform's title", async () => {
    const platform = fakePlatform();
    platform.on("PUT /v1/agents/config", () =>
      json(
        {
          type: "about:blank",
          title: "Changed elsewhere",
          status: 409,
          detail: "",
          instance: "",
          code: "config.version_conflict",
        },
        409,
      ),
    );
    const { desktop } = await openWorkspace("/home", platform);
    await screen.findByRole("link", { name: "Nova · Ready" });
    act(() => desktop.menu("pause"));
    fireEvent.click(within(await screen.findByTestId("pause-confirm")).getByRole("button", { name: "Pause" }));
    expect(await toast("Your settings changed elsewhere. Save again to apply this edit.")).toBeTruthy();
  });

  it.each([
    [[], "Nova is back."],
    [
      [{ last_status: "paused" }, { last_status: "ok" }, { last_status: "paused" }],
      "Nova is back. 2 scheduled tasks were skipped while paused.",
    ],
  ])("resume counts the tasks skipped while paused (%j)", async (jobs, text) => {
    const platform = fakePlatform();
    platform.setConfig(agentConfig({ paused: true }));
    platform.on("GET /v1/agents/jobs", () =>
      json({
        ...answers.jobPage,
        items: jobs.map((job, index) => ({ ...answers.job, id: `job-${index}`, ...job })),
        total: jobs.length,
      }),
    );
    const { desktop } = await openWorkspace("/home", platform);
    await waitFor(() => expect(desktop.paused).toEqual([true]));
    act(() => desktop.menu("pause"));
    expect(await toast(text)).toBeTruthy();
    expect(screen.queryByTestId("pause-confirm")).toBeNull();
    await waitFor(() => expect(desktop.paused).toEqual([true, false]));
    if (jobs.length > 0) {
      fireEvent.click(screen.getByRole("button", { name: "See activity" }));
      await waitFor(() => expect(currentRoute()).toBe("/home?panel=activity"));
    }
  });

  it.each([
    ["the jobs cannot be read", "GET /v1/agents/jobs", "Nova is back."],
    ["the configuration cannot be written", "PUT /v1/agents/config", "Couldn't resume Nova. Try again."],
  ])("resume when %s", async (_name, route, text) => {
    const platform = fakePlatform();
    platform.setConfig(agentConfig({ paused: true }));
    platform.on(route, () => problem(503, "service.unavailable"));
    const { desktop } = await openWorkspace("/home", platform);
    await waitFor(() => expect(desktop.paused).toEqual([true]));
    act(() => desktop.menu("pause"));
    expect(await toast(text)).toBeTruthy();
  });

  it("a failed menu subscription is a notice inside the workspace", async () => {
    const platform = fakePlatform();
    let calls = 0;
    const desktop = fakePorts({
      subscribeMenu: async () => {
        calls += 1;
        if (calls > 1) throw new Error("The menu is gone.");
        return () => undefined;
      },
    });
    renderApp(staticRuntime(readySnapshot(platform, fakeAuth({ id: "user-1" }))), desktop.ports, platform);
    expect(await toast("The menu is gone.")).toBeTruthy();
  });
});

describe("the side panel", () => {
  function measure(width: number) {
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(
      () =>
        ({ x: 0, y: 0, left: 0, top: 0, right: width, bottom: 600, width, height: 600, toJSON: () => ({}) }) as DOMRect,
    );
  }

  it("shows the status tab of the query beside the screen, with a separator moved by the arrow keys", async () => {
    measure(1000);
    await openWorkspace("/ideas?panel=activity&run=r1");
    const panel = await screen.findByTestId("side-panel");
    expect(panel.getAttribute("data-layout")).toBe("column");
    expect(within(panel).getByTestId("side-panel-activity").querySelector("h2")?.textContent).toBe("Activity");
    const separator = screen.getByRole("separator", { name: "Resize the panel" });
    expect(separator.getAttribute("aria-valuenow")).toBe("45");
    fireEvent.keyDown(separator, { key: "ArrowLeft" });
    expect(separator.getAttribute("aria-valuenow")).toBe("50");
    for (let step = 0; step < 10; step += 1) fireEvent.keyDown(separator, { key: "ArrowRight" });
    expect(separator.getAttribute("aria-valuenow")).toBe("32");
    expect(separator.getAttribute("aria-valuemin")).toBe("32");
    for (let step = 0; step < 10; step += 1) fireEvent.keyDown(separator, { key: "ArrowLeft" });
    expect(separator.getAttribute("aria-valuenow")).toBe("70");
  });

  it("opens as a bottom sheet below 760 px, and Escape closes only the column", async () => {
    measure(700);
    await openWorkspace("/ideas?panel=approvals&approval=a1");
    const panel = await screen.findByTestId("side-panel");
    expect(panel.getAttribute("data-layout")).toBe("sheet");
    expect(screen.queryByRole("separator")).toBeNull();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.getByTestId("side-panel-approvals")).toBeTruthy();
    fireEvent.click(within(panel).getByRole("button", { name: "Close" }));
    await waitFor(() => expect(currentRoute()).toBe("/ideas"));
    expect(screen.queryByTestId("side-panel")).toBeNull();
  });

  it("Escape closes the column panel and drops its query", async () => {
    measure(1200);
    await openWorkspace("/goals?panel=about&tab=x");
    const about = await screen.findByTestId("side-panel-about");
    expect(within(about).getByRole("heading", { level: 2 }).textContent).toBe("About Nova");
    fireEvent.keyDown(window, { key: "Escape" });
    await waitFor(() => expect(currentRoute()).toBe("/goals?tab=x"));
  });
});
