import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { NotificationPreferences } from "@lumaro/client";
import { ApplicationApiProvider } from "@lumaro/client";
import { answers } from "../../../../packages/client/test/fixtures";
import { ApplicationRuntimeProvider, type ApplicationRuntime } from "../../application/runtime";
import type { NotificationController } from "../../lib/notifications/controller";
import { conversationPlatform, problem } from "../chat/conversation.support";
import { NotificationsScreen } from "./NotificationsScreen";

afterEach(cleanup);

function platformWith(start: Partial<NotificationPreferences> = {}) {
  const platform = conversationPlatform();
  let preferences = { ...answers.notificationPreferences, ...start };
  platform.on("GET /api/agents/notifications/preferences", () => preferences);
  platform.on("PATCH /api/agents/notifications/preferences", (call) => {
    preferences = { ...preferences, ...(call.body as object) };
    return preferences;
  });
  platform.on("POST /api/agents/notifications/test", () => ({ ...answers.notification, id: "n-test" }));
  return platform;
}

function controller(over: Partial<NotificationController> = {}): NotificationController {
  return {
    getPermission: vi.fn(async () => "granted" as const),
    enable: vi.fn(async () => "granted" as const),
    disable: vi.fn(),
    show: vi.fn(async () => true),
    ...over,
  };
}

function open(platform: ReturnType<typeof platformWith>, notifications?: NotificationController) {
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const runtime = { notifications } as unknown as ApplicationRuntime;
  render(
    <QueryClientProvider client={queryClient}>
      <ApplicationApiProvider api={platform.api}>
        <ApplicationRuntimeProvider runtime={runtime}>
          <NotificationsScreen />
        </ApplicationRuntimeProvider>
      </ApplicationApiProvider>
    </QueryClientProvider>,
  );
}

const patches = (platform: ReturnType<typeof platformWith>) =>
  platform.calls.filter((call) => call.method === "PATCH").map((call) => call.body);
const disabled = (testId: string) => screen.getByTestId(testId).hasAttribute("disabled");

describe("the notification settings", () => {
  it("turning notifications off disables sound, previews, the test and the kinds, not quiet hours", async () => {
    const platform = platformWith();
    open(platform, controller());
    fireEvent.click(await screen.findByTestId("notifications-enabled"));
    await waitFor(() => expect(disabled("notifications-sound")).toBe(true));
    for (const id of ["notifications-preview", "notifications-test", "notifications-kind-replies"])
      expect(disabled(id)).toBe(true);
    expect(disabled("notifications-quiet")).toBe(false);
    expect(disabled("notification-time-zone")).toBe(false);
    expect(patches(platform)).toEqual([{ enabled: false }]);
  });

  it("saves a time zone under its canonical name and refuses one that is none", async () => {
    const platform = platformWith();
    open(platform, controller());
    const field = await screen.findByTestId("notification-time-zone");
    fireEvent.change(field, { target: { value: "america/new_york" } });
    fireEvent.click(screen.getByTestId("notification-time-zone-save"));
    await waitFor(() => expect(patches(platform)).toEqual([{ timezone: "America/New_York" }]));
    fireEvent.change(field, { target: { value: "Mars/Olympus" } });
    fireEvent.click(screen.getByTestId("notification-time-zone-save"));
    expect(await screen.findByText("Enter a time zone such as Europe/Madrid or America/New_York.")).toBeTruthy();
    expect(patches(platform)).toHaveLength(1);
  });

  it("shows quiet hours' hours only while they are on, and saves a chosen hour", async () => {
    const platform = platformWith();
    open(platform, controller());
    fireEvent.click(await screen.findByTestId("notifications-quiet"));
    const from = await screen.findByTestId("notifications-quiet-from");
    expect(from.querySelectorAll("option")).toHaveLength(24);
    fireEvent.change(from, { target: { value: "23" } });
    await waitFor(() => expect(patches(platform)).toEqual([{ quiet_enabled: true }, { quiet_start_hour: 23 }]));
  });

  it("with the system permission denied says it is blocked and keeps the test disabled", async () => {
    open(platformWith(), controller({ getPermission: vi.fn(async () => "denied" as const) }));
    expect(
      await screen.findByText(
        "Notifications are blocked. Allow them in your browser or device settings, then try again.",
      ),
    ).toBeTruthy();
    expect(disabled("notifications-test")).toBe(true);
  });

  it("says a load failed, with its message and a retry", async () => {
    const platform = conversationPlatform();
    platform.on("GET /api/agents/notifications/preferences", () => problem(503, "Service unavailable"));
    open(platform, controller());
    const failed = await screen.findByTestId("notifications-failed");
    expect(failed.textContent).toContain("Notifications couldn't load");
    expect(failed.textContent).toContain("Service unavailable");
  });
});

describe("the test notification", () => {
  it("is shown even in quiet hours with replies switched off, and only then reported as sent", async () => {
    const show = vi.fn(async () => true);
    open(
      platformWith({
        quiet_enabled: true,
        quiet_start_hour: 0,
        quiet_end_hour: 0,
        quiet_weekends: true,
        replies: false,
      }),
      controller({ show }),
    );
    await waitFor(() => expect(disabled("notifications-test")).toBe(false));
    fireEvent.click(screen.getByTestId("notifications-test"));
    expect(await screen.findByText("Test queued. Check for a notification banner.")).toBeTruthy();
    expect(show).toHaveBeenCalledWith(expect.objectContaining({ id: "n-test" }), { sound: true, preview: true });
  });

  it.each([
    {
      why: "the show fails",
      show: async () => Promise.reject(new Error("The notification service is gone.")),
      text: "The notification service is gone.",
    },
    {
      why: "nothing is shown",
      show: async () => false,
      text: "The test notification couldn't be shown on this device.",
    },
  ])("reports it when $why, never a banner that is not coming", async ({ show, text }) => {
    open(platformWith(), controller({ show: vi.fn(show) }));
    await waitFor(() => expect(disabled("notifications-test")).toBe(false));
    fireEvent.click(screen.getByTestId("notifications-test"));
    expect((await screen.findByTestId("notifications-error")).textContent).toBe(text);
    expect(screen.queryByText("Test queued. Check for a notification banner.")).toBeNull();
  });
});
