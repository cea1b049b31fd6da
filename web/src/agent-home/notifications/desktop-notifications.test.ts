import { describe, expect, it, vi } from "vitest";
import type { Notification } from "@lumaro/client";
import { DesktopNotifications } from "./desktop-notifications";
import type { NotificationPlugin, NotifyOptions } from "./notification-plugin";
import { notificationRoute } from "./open-notification";

const notice = (over: Partial<Notification> = {}): Notification => ({
  id: "n-1",
  kind: "reply",
  chat_id: "chat-side",
  message_id: "m-1",
  approval_id: null,
  title: "Your agent replied",
  body: "The flights are booked.",
  created_at: "2026-01-05T10:00:00Z",
  read_at: null,
  expires_at: null,
  ...over,
});

/** The shell's side, as the controller sees it: a permission, shown notifications and a click. */
function shell(granted = true) {
  const shown: NotifyOptions[] = [];
  let click: ((extra: unknown) => void) | null = null;
  const plugin: NotificationPlugin = {
    isPermissionGranted: vi.fn(async () => granted),
    requestPermission: vi.fn(async () => (granted ? "granted" : "denied")),
    notify: vi.fn(async (options: NotifyOptions) => void shown.push(options)),
    onAction: vi.fn(async (listener: (extra: unknown) => void) => {
      click = listener;
      return () => {
        click = null;
      };
    }),
  };
  return { plugin, shown, click: (extra: unknown) => click?.(extra) };
}

function controller(plugin: NotificationPlugin, enabled = true) {
  const storage = new Map<string, string>(enabled ? [["orvanel.notifications.u1", "enabled"]] : []);
  const open = vi.fn(async (_id: string) => undefined);
  const reportError = vi.fn();
  const made = new DesktopNotifications(
    "u1",
    open,
    reportError,
    plugin,
    () => ({
      getItem: (key: string) => storage.get(key) ?? null,
      setItem: (key: string, value: string) => void storage.set(key, value),
      removeItem: (key: string) => void storage.delete(key),
    }),
    () => Date.parse("2026-01-05T12:00:00Z"),
  );
  return { made, open, reportError, storage };
}

const PREVIEW = { sound: true, preview: true };

describe("the device's permission", () => {
  it("is default until turned on here, then the system's answer; turning off keeps the system's grant", async () => {
    const { plugin } = shell();
    const { made, storage } = controller(plugin, false);
    expect(await made.getPermission()).toBe("default");
    expect(await made.enable()).toBe("granted");
    expect(storage.get("orvanel.notifications.u1")).toBe("enabled");
    made.disable();
    expect(await made.getPermission()).toBe("default");
  });

  it("is denied when the system refuses, and nothing is remembered", async () => {
    const { made, storage } = controller(shell(false).plugin, false);
    expect(await made.enable()).toBe("denied");
    expect(storage.size).toBe(0);
  });
});

describe("showing a notice", () => {
  it("shows the text with a preview, and the private text without", async () => {
    const { plugin, shown } = shell();
    const { made } = controller(plugin);
    expect(await made.show(notice(), PREVIEW)).toBe(true);
    expect(await made.show(notice({ id: "n-2" }), { sound: false, preview: false })).toBe(true);
    expect(shown).toEqual([
      {
        title: "Your agent replied",
        body: "The flights are booked.",
        sound: "Ping",
        extra: { notification_id: "n-1", account: "u1" },
      },
      { title: "Lumaro", body: "Your agent has an update for you.", extra: { notification_id: "n-2", account: "u1" } },
    ]);
  });

  it.each([
    { why: "already shown", item: notice(), before: true },
    { why: "read", item: notice({ read_at: "2026-01-05T11:00:00Z" }), before: false },
    { why: "expired", item: notice({ expires_at: "2026-01-05T11:00:00Z" }), before: false },
  ])("skips a notice $why", async ({ item, before }) => {
    const { plugin, shown } = shell();
    const { made } = controller(plugin);
    if (before) await made.show(item, PREVIEW);
    expect(await made.show(item, PREVIEW)).toBe(false);
    expect(shown).toHaveLength(before ? 1 : 0);
  });

  it("shows a read reminder, but nothing without permission or after disposal", async () => {
    const granted = controller(shell().plugin).made;
    expect(await granted.show(notice({ kind: "reminder", read_at: "2026-01-05T11:00:00Z" }), PREVIEW)).toBe(true);
    expect(await controller(shell().plugin, false).made.show(notice(), PREVIEW)).toBe(false);
    granted.dispose();
    expect(await granted.show(notice({ id: "n-9" }), PREVIEW)).toBe(false);
  });

  it("reports a failed show and lets the same notice be shown again later", async () => {
    const { plugin, shown } = shell();
    vi.mocked(plugin.notify).mockRejectedValueOnce("Notifications are unavailable");
    const { made } = controller(plugin);
    await expect(made.show(notice(), PREVIEW)).rejects.toThrow("Notifications are unavailable");
    expect(await made.show(notice(), PREVIEW)).toBe(true);
    expect(shown).toHaveLength(1);
  });
});

describe("a click on a notification", () => {
  it.each([
    { extra: { notification_id: "n-1", account: "u1" }, opened: ["n-1"] },
    { extra: { notification_id: "n-1", account: "someone-else" }, opened: [] },
    { extra: { notification_id: 7, account: "u1" }, opened: [] },
    { extra: null, opened: [] },
  ])("with $extra opens $opened", async ({ extra, opened }) => {
    const desktop = shell();
    const { made, open } = controller(desktop.plugin);
    made.start();
    await vi.waitFor(() => expect(desktop.plugin.onAction).toHaveBeenCalled());
    await Promise.resolve();
    desktop.click(extra);
    expect(open.mock.calls.map(([id]) => id)).toEqual(opened);
  });

  it("shows a failure to open as a notice, and a disposed controller no longer listens", async () => {
    const desktop = shell();
    const { made, open, reportError } = controller(desktop.plugin);
    open.mockRejectedValueOnce(new Error("This conversation is no longer available."));
    made.start();
    await vi.waitFor(() => expect(desktop.plugin.onAction).toHaveBeenCalled());
    await Promise.resolve();
    desktop.click({ notification_id: "n-1", account: "u1" });
    await vi.waitFor(() => expect(reportError).toHaveBeenCalledWith("This conversation is no longer available."));
    made.dispose();
    desktop.click({ notification_id: "n-1", account: "u1" });
    expect(open).toHaveBeenCalledTimes(1);
  });
});

describe("the conversation a notification opens", () => {
  const side = { id: "s 1", chat_id: "chat-side", title: null, created_at: "", updated_at: "", archived_at: "x" };
  const api = (item: Notification) => ({
    getNotification: vi.fn(async () => item),
    getHomeChat: vi.fn(async () => ({ id: "home-s", chat_id: "chat-home", created_at: "", updated_at: "" })),
    listSideChats: vi.fn(async (archived?: boolean) => (archived ? [side] : [])),
  });

  it.each([
    { item: notice({ chat_id: "chat-home", message_id: "m-1" }), route: "/home?message=m-1" },
    { item: notice({ approval_id: "ap-1" }), route: "/chat/s%201?approval=ap-1" },
  ])("$route", async ({ item, route }) => {
    const refresh = vi.fn();
    expect(await notificationRoute(api(item), "n-1", refresh)).toBe(route);
    expect(refresh).toHaveBeenCalled();
  });

  it("fails for a conversation that is gone", async () => {
    await expect(notificationRoute(api(notice({ chat_id: "chat-gone" })), "n-1", () => undefined)).rejects.toThrow(
      "This conversation is no longer available.",
    );
  });
});
