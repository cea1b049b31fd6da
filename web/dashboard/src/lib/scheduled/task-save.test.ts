import { describe, expect, it } from "vitest";
import { createApplicationApi, type Job } from "@lumaro/client";
import { formRepeat } from "./form-schedule";
import { aJob } from "./test-jobs";
import { TaskSaver, type TaskDraft } from "./task-save";

const stored = aJob({ next_run_at: "2025-07-10T13:00:00.000Z" });

/** A jobs endpoint that records what it is sent; the first move to another chat fails. */
function jobsPlatform() {
  const calls: { method: string; path: string; body: Record<string, unknown> }[] = [];
  let chatMovesFailed = 0;
  const api = createApplicationApi(async (path, init) => {
    const body = init?.body ? (JSON.parse(String(init.body)) as Record<string, unknown>) : {};
    const method = init?.method ?? "GET";
    calls.push({ method, path, body });
    if (method === "PATCH" && "chat_id" in body && chatMovesFailed++ === 0)
      return Response.json({ title: "Unavailable", status: 503 }, { status: 503 });
    const job = { ...stored, ...body, id: "job-new" };
    return Response.json(job, { status: method === "POST" ? 201 : 200 });
  });
  return { api, calls };
}

const draft: TaskDraft = {
  name: "",
  prompt: "  Check prices  ",
  schedule: "0 9 * * *",
  chatId: null,
  timeZone: "Europe/Madrid",
};

describe("saving a task", () => {
  it("creates a new task once, even when moving it to another chat fails and Save is pressed again", async () => {
    const { api, calls } = jobsPlatform();
    const saver = new TaskSaver(api, null);
    await expect(saver.save({ ...draft, chatId: "chat-9" })).rejects.toThrow();
    await saver.save({ ...draft, chatId: "chat-9" });
    expect(calls.filter((call) => call.method === "POST")).toHaveLength(1);
    expect(calls.at(-1)).toMatchObject({ method: "PATCH", body: { chat_id: "chat-9" } });
    expect(calls[0]!.body).toEqual({
      kind: "task",
      name: "Check prices",
      prompt: "Check prices",
      enabled: true,
      schedule: "0 9 * * *",
      run_at: "",
      timezone: "Europe/Madrid",
    });
  });

  it("changes an existing task without its schedule when the schedule was left alone", async () => {
    const { api, calls } = jobsPlatform();
    await new TaskSaver(api, stored).save({ ...draft, name: "Prices", schedule: null });
    expect(calls.map(({ method, body }) => ({ method, body }))).toEqual([
      { method: "PATCH", body: { name: "Prices", prompt: "Check prices" } },
    ]);
  });
});

describe("a stored schedule in the form", () => {
  it.each<[string, Partial<Job>, string, object | null]>([
    ["a UTC schedule on the device's summer clock", {}, "America/New_York", { frequency: "daily", time: "09:00" }],
    ["a schedule of the device's own zone", { timezone: "America/New_York" }, "America/New_York", { time: "13:00" }],
    [
      "a UTC day of month a day later",
      { schedule: "0 23 15 * *" },
      "Asia/Tokyo",
      { frequency: "monthly", dayOfMonth: 16 },
    ],
    [
      "a UTC day that leaves the month",
      { schedule: "0 2 1 * *", next_run_at: "2025-08-01T02:00:00Z" },
      "America/New_York",
      null,
    ],
    ["a custom schedule", { schedule: "*/15 * * * *" }, "UTC", null],
  ])("%s", (_, change, zone, expected) => {
    const choice = formRepeat({ ...stored, ...change }, Date.parse("2025-07-01T00:00:00Z"), zone);
    if (expected === null) expect(choice).toBeNull();
    else expect(choice).toMatchObject(expected);
  });
});
