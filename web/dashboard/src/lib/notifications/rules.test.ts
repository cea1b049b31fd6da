import { describe, expect, it } from "vitest";
import type { Notification, NotificationPreferences } from "@lumaro/client";
import { answers } from "../../../../packages/client/test/fixtures";
import { NoticeAnnouncer, RecentIds } from "./announced";
import { readFingerprint, shouldDeliver } from "./delivery";
import { notificationEnabled, notificationHref, notificationsQuiet } from "./rules";

const preferences: NotificationPreferences = {
  ...answers.notificationPreferences,
  quiet_enabled: true,
  quiet_start_hour: 22,
  quiet_end_hour: 7,
  quiet_weekends: false,
  timezone: "UTC",
};

const notice = (over: Partial<Notification> = {}): Notification => ({
  id: "n-1",
  kind: "reply",
  chat_id: "chat-1",
  message_id: null,
  approval_id: null,
  title: "Your agent replied",
  body: "Done",
  created_at: "2026-01-05T10:00:00Z",
  read_at: null,
  expires_at: null,
  ...over,
});

describe("quiet hours", () => {
  // 2026-01-05 is a Monday, 2026-01-10 a Saturday.
  it.each([
    { at: "2026-01-05T23:30:00Z", change: {}, quiet: true },
    { at: "2026-01-05T06:59:00Z", change: {}, quiet: true },
    { at: "2026-01-05T07:00:00Z", change: {}, quiet: false },
    { at: "2026-01-05T21:59:00Z", change: {}, quiet: false },
    { at: "2026-01-05T23:30:00Z", change: { quiet_enabled: false }, quiet: false },
    { at: "2026-01-05T12:00:00Z", change: { quiet_start_hour: 9, quiet_end_hour: 9 }, quiet: false },
    { at: "2026-01-05T12:00:00Z", change: { quiet_start_hour: 9, quiet_end_hour: 17 }, quiet: true },
    { at: "2026-01-05T17:00:00Z", change: { quiet_start_hour: 9, quiet_end_hour: 17 }, quiet: false },
    { at: "2026-01-10T12:00:00Z", change: { quiet_weekends: true, quiet_enabled: false }, quiet: true },
    { at: "2026-01-05T12:00:00Z", change: { quiet_weekends: true, quiet_enabled: false }, quiet: false },
    // 21:30 in UTC is 22:30 in Madrid (winter), inside 22 to 7 there.
    { at: "2026-01-05T21:30:00Z", change: { timezone: "Europe/Madrid" }, quiet: true },
    // Sunday 23:30 in UTC is already Monday in Tokyo: no weekend there.
    {
      at: "2026-01-11T23:30:00Z",
      change: { quiet_weekends: true, quiet_enabled: false, timezone: "Asia/Tokyo" },
      quiet: false,
    },
  ])("at $at with $change quiet is $quiet", ({ at, change, quiet }) => {
    expect(notificationsQuiet({ ...preferences, ...change }, new Date(at))).toBe(quiet);
  });
});

describe("which notices are announced", () => {
  it.each([
    { kind: "approval", off: "approvals" },
    { kind: "task", off: "tasks" },
    { kind: "reminder", off: "reminders" },
    { kind: "check_in", off: "check_ins" },
    { kind: "reply", off: "replies" },
  ] as const)("a $kind notice follows its own switch and the master switch", ({ kind, off }) => {
    expect(notificationEnabled(kind, preferences)).toBe(true);
    expect(notificationEnabled(kind, { ...preferences, [off]: false })).toBe(false);
    expect(notificationEnabled(kind, { ...preferences, enabled: false })).toBe(false);
  });

  it.each([
    { item: notice(), openChatId: "chat-1", attended: true, delivered: false },
    { item: notice(), openChatId: "chat-1", attended: false, delivered: true },
    { item: notice(), openChatId: "chat-2", attended: true, delivered: true },
    { item: notice({ kind: "reminder" }), openChatId: "chat-1", attended: true, delivered: true },
  ])("a $item.kind while $openChatId is open (attended: $attended) is delivered: $delivered", (row) => {
    expect(shouldDeliver(row.item, preferences, row)).toBe(row.delivered);
  });

  it("remembers the notices of the first look without announcing them, then only new ones", () => {
    const announcer = new NoticeAnnouncer();
    const three = [notice({ id: "a" }), notice({ id: "b" }), notice({ id: "c" })];
    expect(announcer.fresh(three)).toEqual([]);
    expect(announcer.fresh([...three, notice({ id: "d" })]).map((item) => item.id)).toEqual(["d"]);
    expect(announcer.fresh([notice({ id: "d" })])).toEqual([]);
  });

  it("forgets the oldest ids past its bound", () => {
    const ids = new RecentIds(2);
    for (const id of ["a", "b", "c"]) ids.add(id);
    expect(["a", "b", "c"].map((id) => ids.has(id))).toEqual([false, true, true]);
  });
});

describe("where a notice leads", () => {
  it.each([
    { item: { approval_id: "ap 1", message_id: "m-1" }, href: "/chat/s?approval=ap%201" },
    { item: { approval_id: null, message_id: "m-1" }, href: "/chat/s?message=m-1" },
    { item: { approval_id: null, message_id: null }, href: "/chat/s" },
  ])("$href", ({ item, href }) => expect(notificationHref("/chat/s", item)).toBe(href));
});

describe("marking the conversation on screen read", () => {
  it("asks only while attended with unread notices, and ignores approvals in the fingerprint", () => {
    const unread = [notice({ id: "a" }), notice({ id: "b", kind: "approval" }), notice({ id: "c", chat_id: "other" })];
    expect(readFingerprint("chat-1", false, 2, unread)).toBeNull();
    expect(readFingerprint("chat-1", true, 0, unread)).toBeNull();
    expect(readFingerprint(null, true, 2, unread)).toBeNull();
    expect(readFingerprint("chat-1", true, 2, unread)).toBe(JSON.stringify(["chat-1", 2, ["a"]]));
  });
});
