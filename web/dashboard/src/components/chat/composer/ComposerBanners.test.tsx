import { onlineManager } from "@tanstack/react-query";
import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { answers, customerConfig, page } from "../../../../../packages/client/test/fixtures";
import type { NotificationController, NotificationPermission } from "../../../lib/notifications/controller";
import { PROMPT_DISMISSED_KEY } from "../../notifications/useNotificationPrompt";
import { queryKeys } from "../../../lib/query-keys";
import { ComposerBanners } from "./ComposerBanners";
import { fakePlatform, json, renderWithProviders } from "./composer.support";
import { RECONNECTING_NOTICE_MS } from "./useConnectionProblem";

const configOf = (paused: boolean) => ({ ...customerConfig, autonomy: { paused } });

/** A platform whose agent configuration can be paused, read and changed. */
function platformWith(paused: boolean) {
  const platform = fakePlatform();
  let config: unknown = configOf(paused);
  platform.on("GET /api/agents/config", () => json(config, 200, { ETag: '"1"' }));
  platform.on("PUT /api/agents/config", (init) => {
    config = JSON.parse(String(init.body));
    return json(config, 200, { ETag: '"2"' });
  });
  platform.on("GET /api/agents/jobs", () => json(answers.jobPage));
  return platform;
}

let online = true;
beforeEach(() => {
  online = true;
  vi.spyOn(navigator, "onLine", "get").mockImplementation(() => online);
  window.history.replaceState(null, "", "#/home");
});
afterEach(() => {
  cleanup();
  // The query library follows the offline event too; back online, so that later queries run.
  onlineManager.setOnline(true);
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function goOffline() {
  online = false;
  act(() => void window.dispatchEvent(new Event("offline")));
}

/** The banners, once the agent's configuration has been read. */
async function banners(approvalCount: number, paused = false) {
  const view = renderWithProviders(
    <ComposerBanners chatId="c1" agentName="Nova" isHome approvalCount={approvalCount} />,
    platformWith(paused),
  );
  await waitFor(() => expect(view.queryClient.getQueryState(queryKeys.agentConfig)?.status).toBe("success"));
  return view;
}

const more = () => screen.queryByRole("button", { name: /more$/ })?.textContent ?? null;
/** The title of the paused or connection banner shown, if any. */
const shownTitle = () =>
  (screen.queryByTestId("paused-banner") ?? screen.queryByTestId("connection-banner"))?.querySelector("span")
    ?.textContent ?? null;

describe("the banners above the composer", () => {
  it.each([
    { name: "approvals before everything", approvals: 2, paused: true, offline: true, banner: null, more: "+2 more" },
    {
      name: "paused before the connection",
      approvals: 0,
      paused: true,
      offline: true,
      banner: "Paused.",
      more: "+1 more",
    },
    { name: "the connection alone", approvals: 0, paused: false, offline: true, banner: "You're offline.", more: null },
    { name: "an approval alone", approvals: 1, paused: false, offline: false, banner: null, more: null },
  ])("shows one banner by priority: $name", async ({ approvals, paused, offline, banner, more: count }) => {
    await banners(approvals, paused);
    if (offline) goOffline();
    await waitFor(() => expect(more()).toBe(count));
    expect(shownTitle()).toBe(banner);
  });

  it("shows nothing when nothing applies", async () => {
    await banners(0);
    expect(screen.queryByTestId("composer-banners")).toBeNull();
  });

  it('"+ more" opens the approvals tab', async () => {
    await banners(1, true);
    fireEvent.click(await screen.findByRole("button", { name: "+1 more" }));
    await waitFor(() => expect(window.location.hash).toContain("panel=approvals"));
  });

  it("resumes a paused agent", async () => {
    const view = await banners(0, true);
    fireEvent.click(await screen.findByRole("button", { name: "Resume" }));
    await waitFor(() => expect(screen.queryByTestId("paused-banner")).toBeNull());
    expect(view.platform.count("PUT /api/agents/config")).toBe(1);
  });

  it("tells of reconnecting only once the stream has been broken for a while", async () => {
    const view = await banners(0);
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const stream = view.streams[0]!;
    act(() => stream.onError());
    act(() => void vi.advanceTimersByTime(RECONNECTING_NOTICE_MS - 1));
    act(() => stream.onOpen());
    act(() => stream.onError());
    act(() => void vi.advanceTimersByTime(RECONNECTING_NOTICE_MS - 1));
    expect(screen.queryByTestId("connection-banner")).toBeNull();
    act(() => void vi.advanceTimersByTime(1));
    expect(screen.getByTestId("connection-banner").textContent).toBe(
      "Reconnecting… Replies will catch up once the connection is back.",
    );
    act(() => stream.onOpen());
    expect(screen.queryByTestId("connection-banner")).toBeNull();
  });
});

/** What makes the prompt worth showing, and what the device and preferences say. */
interface PromptCase {
  readonly reminderJob?: boolean;
  readonly unreadKind?: string;
  readonly enabled?: boolean;
  readonly permission?: NotificationPermission;
}

function promptPlatform({ reminderJob = true, unreadKind, enabled = true }: PromptCase) {
  const platform = platformWith(false);
  const job = { ...answers.jobPage.items[0], kind: reminderJob ? "reminder" : "task" };
  platform.on("GET /api/agents/jobs", () => json(page([job])));
  platform.on("GET /api/agents/notifications/preferences", () => json({ ...answers.notificationPreferences, enabled }));
  const unread = unreadKind === undefined ? [] : [{ ...answers.notification, kind: unreadKind }];
  platform.on("GET /api/agents/notifications?limit=30&unread_only=true", () =>
    json({ ...answers.notificationPage, items: unread }),
  );
  return platform;
}

function deviceController(permission: NotificationPermission, answer: NotificationPermission = "granted") {
  return {
    getPermission: vi.fn(async () => permission),
    enable: vi.fn(async () => answer),
    disable: vi.fn(),
    show: vi.fn(async () => true),
  } satisfies NotificationController;
}

async function prompted(setting: PromptCase, controller = deviceController(setting.permission ?? "default")) {
  const view = renderWithProviders(<ComposerBanners chatId="c1" agentName="Nova" isHome />, promptPlatform(setting), {
    notifications: controller,
  });
  await waitFor(() => expect(view.queryClient.getQueryState(["notifications", "preferences"])?.status).toBe("success"));
  await waitFor(() => expect(view.queryClient.getQueryState(["jobs"])?.status).toBe("success"));
  await waitFor(() => expect(view.queryClient.getQueryState(["notifications", "unread"])?.status).toBe("success"));
  return view;
}

const promptShown = () => screen.queryByTestId("notification-prompt");

describe("the notification prompt above the composer", () => {
  beforeEach(() => window.localStorage.clear());

  it("asks when a reminder is scheduled and the device has not been asked", async () => {
    await prompted({});
    expect((await screen.findByTestId("notification-prompt")).textContent).toContain(
      "Want a heads-up when Nova needs you? You'll get approvals and reminders, nothing else unless you choose.",
    );
  });

  it.each([
    { name: "an unread approval notice is a reason", setting: { reminderJob: false, unreadKind: "approval" } },
    { name: "an unread reminder notice is a reason", setting: { reminderJob: false, unreadKind: "reminder" } },
  ])("asks when $name", async ({ setting }) => {
    await prompted(setting);
    expect(await screen.findByTestId("notification-prompt")).not.toBeNull();
  });

  it.each([
    { name: "there is no reason (a task and an unread reply)", setting: { reminderJob: false, unreadKind: "reply" } },
    { name: "notifications are off in the preferences", setting: { enabled: false } },
    { name: "they are already on for this device", setting: { permission: "granted" as const } },
    { name: "the system blocks them", setting: { permission: "denied" as const } },
    { name: "the device cannot show them", setting: { permission: "unsupported" as const } },
  ])("stays away when $name", async ({ setting }) => {
    const controller = deviceController(setting.permission ?? "default");
    await prompted(setting, controller);
    await waitFor(() => expect(controller.getPermission).toHaveBeenCalled());
    expect(promptShown()).toBeNull();
  });

  it("stays away on a device where it was dismissed", async () => {
    window.localStorage.setItem(PROMPT_DISMISSED_KEY, "true");
    const controller = deviceController("default");
    await prompted({}, controller);
    await waitFor(() => expect(controller.getPermission).toHaveBeenCalled());
    expect(promptShown()).toBeNull();
  });

  it('"Not now" dismisses it for good on this device', async () => {
    await prompted({});
    fireEvent.click(await screen.findByRole("button", { name: "Not now" }));
    expect(promptShown()).toBeNull();
    expect(window.localStorage.getItem(PROMPT_DISMISSED_KEY)).toBe("true");
  });

  it.each([
    { answer: "granted" as const, notice: "Notifications are on for this device.", dismissed: null },
    {
      answer: "denied" as const,
      notice: "Notifications are blocked. Allow them in your browser or system settings.",
      dismissed: "true",
    },
  ])('"Turn on" answered $answer: the prompt goes and says so', async ({ answer, notice, dismissed }) => {
    const controller = deviceController("default", answer);
    await prompted({}, controller);
    fireEvent.click(await screen.findByRole("button", { name: "Turn on" }));
    expect(await screen.findByText(notice)).not.toBeNull();
    await waitFor(() => expect(promptShown()).toBeNull());
    expect(controller.enable).toHaveBeenCalledTimes(1);
    expect(window.localStorage.getItem(PROMPT_DISMISSED_KEY)).toBe(dismissed);
  });

  it("shows a failure to turn on and keeps asking", async () => {
    const controller = deviceController("default");
    controller.enable.mockRejectedValueOnce(new Error("The notification service is not running."));
    await prompted({}, controller);
    fireEvent.click(await screen.findByRole("button", { name: "Turn on" }));
    expect(await screen.findByText("The notification service is not running.")).not.toBeNull();
    expect(promptShown()).not.toBeNull();
  });

  it("comes after the connection banner", async () => {
    await prompted({});
    await screen.findByTestId("notification-prompt");
    goOffline();
    await waitFor(() => expect(more()).toBe("+1 more"));
    expect(shownTitle()).toBe("You're offline.");
  });
});
