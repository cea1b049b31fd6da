import { afterEach, describe, expect, it } from "vitest";
import { localization } from "@lumaro/localization";
import { DEFAULT_REPEAT, buildRepeat, readRepeat, type RepeatChoice } from "./cron";
import { nextRun } from "./next-run";
import { humanizeSchedule, schedulePreview } from "./sentences";

afterEach(() => localization.setLocale("en"));

const choice = (change: Partial<RepeatChoice>): RepeatChoice => ({ ...DEFAULT_REPEAT, ...change });
const NY = "America/New_York";
const at = (iso: string) => Date.parse(iso);

describe("the form's schedules", () => {
  // Every schedule the form can write: its cron, and the sentence it reads back as in both languages.
  const written: [string, RepeatChoice, string, string][] = [
    ["0 9 * * *", choice({ frequency: "daily" }), "Every day at 9:00 AM", "Todos los días, a las 9:00"],
    ["5 13 * * *", choice({ time: "13:05" }), "Every day at 1:05 PM", "Todos los días, a las 13:05"],
    ["30 1 * * *", choice({ time: "01:30" }), "Every day at 1:30 AM", "Todos los días, a la 1:30"],
    ["0 9 * * 1", choice({ frequency: "weekly", weekday: 1 }), "Every Monday at 9:00 AM", "Cada lunes, a las 9:00"],
    ["0 9 * * 0", choice({ frequency: "weekly", weekday: 0 }), "Every Sunday at 9:00 AM", "Cada domingo, a las 9:00"],
    [
      "0 9 1 * *",
      choice({ frequency: "monthly", dayOfMonth: 1 }),
      "Monthly on the 1st at 9:00 AM",
      "Cada mes el día 1, a las 9:00",
    ],
    [
      "0 9 22 * *",
      choice({ frequency: "monthly", dayOfMonth: 22 }),
      "Monthly on the 22nd at 9:00 AM",
      "Cada mes el día 22, a las 9:00",
    ],
    [
      "0 9 13 * *",
      choice({ frequency: "monthly", dayOfMonth: 13 }),
      "Monthly on the 13th at 9:00 AM",
      "Cada mes el día 13, a las 9:00",
    ],
    [
      "0 9 23 * *",
      choice({ frequency: "monthly", dayOfMonth: 23 }),
      "Monthly on the 23rd at 9:00 AM",
      "Cada mes el día 23, a las 9:00",
    ],
    [
      "30 7 * * 1-5",
      choice({ frequency: "custom", time: "07:30" }),
      "Weekdays at 7:30 AM",
      "De lunes a viernes, a las 7:30",
    ],
    [
      "0 18 * * 1,3,5",
      choice({ frequency: "custom", time: "18:00", weekdays: [1, 3, 5] }),
      "Mon, Wed, and Fri at 6:00 PM",
      "lun, mié y vie, a las 18:00",
    ],
  ];

  it.each(written)("%s is written from the form, read back into it and into words", (cron, form, en, es) => {
    expect(buildRepeat(form)).toBe(cron);
    expect(readRepeat(cron)).toEqual(form);
    expect(humanizeSchedule(cron, null, NY, { zone: NY })).toBe(en);
    localization.setLocale("es");
    expect(humanizeSchedule(cron, null, NY, { zone: NY })).toBe(es);
  });

  it.each<[string, RepeatChoice, string | null]>([
    [
      "every day chosen as days",
      choice({ frequency: "custom", time: "07:30", weekdays: [0, 1, 2, 3, 4, 5, 6] }),
      "30 7 * * *",
    ],
    ["days out of order and repeated", choice({ frequency: "custom", weekdays: [5, 1, 5, 3] }), "0 9 * * 1,3,5"],
    ["no days", choice({ frequency: "custom", weekdays: [] }), null],
    ["an hour past 23", choice({ time: "24:00" }), null],
    ["a one-digit hour", choice({ time: "9:00" }), null],
  ])("%s", (_, form, cron) => {
    expect(buildRepeat(form)).toBe(cron);
  });

  it.each<[string, RepeatChoice | null]>([
    ["0 9 * * 7", choice({ frequency: "weekly", weekday: 0 })],
    ["00 09 * * *", choice({ frequency: "daily" })],
    ["0 9 * * 6-7", choice({ frequency: "custom", weekdays: [0, 6] })],
    ["0 9 15 * 1", null],
    ["*/15 * * * *", null],
    ["0 9 * 1 *", null],
    ["0 9 32 * *", null],
    ["0 9 * * 5-2", null],
    ["0 9 * * 8", null],
    ["60 9 * * *", null],
    ["0 9 * *", null],
  ])("reads %s", (cron, form) => {
    expect(readRepeat(cron)).toEqual(form);
  });
});

describe("schedules in words", () => {
  it.each<[string, string, string | null, string, string]>([
    // A UTC schedule is read on the device's clock on the day it next runs, daylight saving included.
    ["winter in New York", "0 13 * * *", "2025-01-10T13:00:00Z", NY, "Every day at 8:00 AM"],
    ["summer in New York", "0 13 * * *", "2025-07-10T13:00:00Z", NY, "Every day at 9:00 AM"],
    ["a day later in Tokyo", "0 23 15 * *", "2025-07-15T23:00:00Z", "Asia/Tokyo", "Monthly on the 16th at 8:00 AM"],
    ["a day later, weekly", "0 23 * * 1", "2025-07-14T23:00:00Z", "Europe/Athens", "Every Tuesday at 2:00 AM"],
    ["a day earlier, Sunday to Saturday", "0 2 * * 0", "2025-07-13T02:00:00Z", NY, "Every Saturday at 10:00 PM"],
    ["weekdays a day later", "0 22 * * 1-5", null, "Asia/Tokyo", "Tue, Wed, Thu, Fri, and Sat at 7:00 AM"],
    // The first of a month a day earlier is the last of the one before, which the form cannot say.
    ["the 1st a day earlier", "0 2 1 * *", "2025-08-01T02:00:00Z", NY, "Custom schedule"],
    ["the 31st a day later", "0 23 31 * *", "2025-07-31T23:00:00Z", "Asia/Tokyo", "Custom schedule"],
    ["a zone of its own is read as it stands", "0 13 * * *", "2025-07-10T17:00:00Z", NY, "Every day at 1:00 PM"],
  ])("%s", (_, cron, next, zone, sentence) => {
    const timeZone = _.startsWith("a zone") ? NY : "UTC";
    expect(humanizeSchedule(cron, next, timeZone, { zone, now: at("2025-07-01T12:00:00Z") })).toBe(sentence);
  });

  it.each<[string, string, string | null, string, string]>([
    ["hourly", "0 * * * *", null, "Every hour", "Cada hora"],
    ["outside the subset", "*/15 * * * *", null, "Custom schedule", "Programación personalizada"],
    ["a one-time reminder", "", "2025-07-04T13:30:00Z", "Once on Jul 4 at 9:30 AM", "Una vez el 4 jul a las 9:30"],
    ["a one-time reminder that ran", "", null, "One time", "Una vez"],
  ])("%s", (_, cron, next, en, es) => {
    expect(humanizeSchedule(cron, next, NY, { zone: NY })).toBe(en);
    localization.setLocale("es");
    expect(humanizeSchedule(cron, next, NY, { zone: NY })).toBe(es);
  });
});

describe("the next run", () => {
  it.each<[string, string, string, string | null]>([
    ["later today", "30 7 * * *", "2025-07-10T05:00:00Z", "2025-07-10T07:30:00Z"],
    ["tomorrow once today's has passed", "30 7 * * *", "2025-07-10T07:30:00Z", "2025-07-11T07:30:00Z"],
    ["Sunday written as 7", "0 9 * * 7", "2025-07-10T00:00:00Z", "2025-07-13T09:00:00Z"],
    ["the next month with a 31st", "0 9 31 * *", "2025-04-01T00:00:00Z", "2025-05-31T09:00:00Z"],
    ["outside the subset", "*/5 * * * *", "2025-07-10T00:00:00Z", null],
  ])("%s", (_, cron, after, next) => {
    const found = nextRun(cron, at(after), "UTC");
    expect(found === null ? null : new Date(found).toISOString()).toBe(
      next === null ? null : new Date(next).toISOString(),
    );
  });

  it("is found on the zone's clock across a change to summer time", () => {
    expect(new Date(nextRun("30 9 * * *", at("2025-03-08T15:00:00Z"), NY)!).toISOString()).toBe(
      "2025-03-09T13:30:00.000Z",
    );
  });
});

describe("the form's preview", () => {
  const now = { now: at("2025-07-10T12:00:00Z"), zone: "UTC" };
  it.each<[string, string, number | null, string | null]>([
    ["monthly", "0 9 31 * *", null, "Next: Thu, Jul 31 at 9:00 AM, then on the 31st of every month."],
    ["weekdays", "30 7 * * 1-5", null, "Next: Fri, Jul 11 at 7:30 AM, then every weekday."],
    ["some days", "0 18 * * 2,4", null, "Next: Thu, Jul 10 at 6:00 PM, then every Tue and Thu."],
    ["once", "", at("2025-07-12T08:00:00Z"), "Next: Sat, Jul 12 at 8:00 AM."],
    ["once without a time", "", null, null],
    ["custom", "*/5 * * * *", null, null],
  ])("%s", (_, cron, oneTime, text) => {
    expect(schedulePreview(cron, oneTime, now)).toBe(text);
  });
});
