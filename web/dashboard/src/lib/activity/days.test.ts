import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Job } from "@lumaro/client";
import { dayHeading, groupByDay, upcomingTime } from "./days";
import { upNext } from "./up-next";

// Local times: the test process runs in one zone, and these read the same in any.
const now = new Date(2026, 2, 4, 12, 0);
const local = (day: number, hour: number, month = 2, year = 2026) => new Date(year, month, day, hour, 5).toISOString();

beforeEach(() => vi.useFakeTimers({ now }));
afterEach(() => vi.useRealTimers());

describe("day headings", () => {
  it.each([
    { time: local(4, 0), heading: "Today" },
    { time: local(3, 23), heading: "Yesterday" },
    { time: local(1, 9), heading: "Sunday, March 1" },
    { time: local(30, 9, 11, 2025), heading: "December 30, 2025" },
  ])("$heading", ({ time, heading }) => {
    expect(dayHeading(time, now)).toBe(heading);
  });

  it("group consecutive runs and start again when the day changes", () => {
    const times = [local(4, 9), local(4, 8), local(3, 9), local(4, 1)];
    expect(groupByDay(times, (time) => time, now).map((group) => [group.heading, group.items.length])).toEqual([
      ["Today", 2],
      ["Yesterday", 1],
      ["Today", 1],
    ]);
  });
});

describe("up next", () => {
  it.each([
    { time: local(3, 9), text: "Today, 9:05 AM" },
    { time: local(4, 18), text: "Today, 6:05 PM" },
    { time: local(5, 9), text: "Tomorrow, 9:05 AM" },
    { time: local(10, 9), text: "Tuesday, 9:05 AM" },
    { time: local(11, 9), text: "Mar 11, 9:05 AM" },
  ])("$text", ({ time, text }) => {
    expect(upcomingTime(time, now)).toBe(text);
  });

  it("lists the first three enabled jobs by their next run", () => {
    const job = (id: string, next_run_at: string | null, enabled = true) => ({ id, next_run_at, enabled }) as Job;
    const jobs = [
      job("late", "2026-03-09T10:00:00Z"),
      job("off", "2026-03-05T10:00:00Z", false),
      job("never", null),
      job("soon", "2026-03-05T11:00:00Z"),
      job("later", "2026-03-07T10:00:00Z"),
      job("last", "2026-03-10T10:00:00Z"),
    ];
    expect(upNext(jobs).map((entry) => entry.id)).toEqual(["soon", "later", "late"]);
  });
});
