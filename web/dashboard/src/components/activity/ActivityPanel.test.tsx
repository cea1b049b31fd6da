import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ActivityDetail, ActivityRun, ApplicationApi } from "@lumaro/client";
import { run, step } from "../../lib/activity/fixtures.support";
import { renderScreen } from "../../test-support/screens.support";

afterEach(cleanup);

const page = (items: ActivityRun[], total = items.length, offset = 0) => ({ items, limit: 20, offset, total });
const today = (hour: number) => {
  const date = new Date();
  date.setHours(hour, 0, 0, 0);
  return date.toISOString();
};

function platform(
  lists: { running?: ActivityRun[]; done?: ActivityRun[] },
  details: Record<string, ActivityDetail> = {},
) {
  const getActivityRun = vi.fn(async (id: string) => {
    const detail = details[id];
    if (detail === undefined) throw new Error("missing");
    return detail;
  });
  const api: Partial<ApplicationApi> = {
    listActivity: (async (state: string) =>
      page(state === "in_progress" ? (lists.running ?? []) : (lists.done ?? []))) as ApplicationApi["listActivity"],
    getActivityRun: getActivityRun as unknown as ApplicationApi["getActivityRun"],
  };
  return { api, getActivityRun };
}

describe("the activity panel", () => {
  it("lists a run once, among the ended ones, and fetches no detail for a run without steps", async () => {
    const both = run({ run_id: "r-both", started_at: today(0), ended_at: today(1) });
    const { api, getActivityRun } = platform({
      running: [{ ...both, status: "running", ended_at: null }],
      done: [both],
    });
    renderScreen(null, api, { route: "/home?panel=activity" });
    await screen.findByTestId("activity-panel");
    expect(screen.queryByTestId("activity-in-progress")).toBeNull();
    expect(screen.getAllByTestId("run-title")).toHaveLength(1);
    expect(getActivityRun).not.toHaveBeenCalled();
  });

  it("shows the empty state when nothing ran", async () => {
    renderScreen(null, platform({}).api, { route: "/home?panel=activity" });
    expect(await screen.findByText("Nothing yet")).toBeTruthy();
    expect(screen.getByText("When Sam works on something, for you or on its own, it shows up here.")).toBeTruthy();
  });

  it("offers a retry when a list fails", async () => {
    let fail = true;
    const api: Partial<ApplicationApi> = {
      listActivity: (async () => {
        if (fail) throw new Error("offline");
        return page([]);
      }) as ApplicationApi["listActivity"],
    };
    renderScreen(null, api, { route: "/home?panel=activity" });
    const retry = await screen.findByRole("button", { name: "Try again" });
    fail = false;
    fireEvent.click(retry);
    expect(await screen.findByText("Nothing yet")).toBeTruthy();
  });

  it("opens on a selected run that is not listed, with its failure and steps", async () => {
    const failed = run({
      run_id: "r-old",
      status: "failed",
      error: "boom",
      step_count: 1,
      started_at: "2025-05-01T10:00:00Z",
    });
    const detail = { ...failed, steps: [step("bash", true, { arguments: { command: "ls" }, preview: "exit 1" })] };
    const { api } = platform(
      { done: [run({ run_id: "r-new", started_at: today(0), ended_at: today(1) })] },
      { "r-old": detail },
    );
    const scrolled = vi.fn();
    Element.prototype.scrollIntoView = scrolled;
    renderScreen(null, api, { route: "/home?panel=activity&run=r-old" });
    const section = await screen.findByTestId("activity-selected");
    const failure = await within(section).findByTestId("run-failure");
    expect(failure.textContent).toMatch(/^Sam couldn't finish: .+\.Ask Sam to try again\.$/);
    expect(within(section).getByTestId("run-steps").querySelector("[data-phase=failed]")?.textContent).toContain(
      "exit 1",
    );
    expect(scrolled).toHaveBeenCalledWith({ block: "center" });
  });

  it("stops a running run through its chat and reads the lists again", async () => {
    const live = run({ run_id: "r-live", chat_id: "side-9", status: "running", ended_at: null, step_count: 1 });
    const detail = { ...live, steps: [step("web_search", null, { arguments: { query: "flights" } })] };
    const { api } = platform({ running: [live] }, { "r-live": detail });
    const interruptChat = vi.fn(async (chatId: string) => ({ chat_id: chatId, request_id: "req-1" }));
    const listActivity = vi.fn(api.listActivity!);
    renderScreen(
      null,
      { ...api, listActivity, interruptChat },
      {
        route: "/home?panel=activity",
      },
    );
    const section = await screen.findByTestId("activity-in-progress");
    await waitFor(() => expect(section.textContent).toMatch(/…/));
    const calls = listActivity.mock.calls.length;
    fireEvent.click(within(section).getByRole("button", { name: "Stop: Conversation" }));
    await waitFor(() => expect(interruptChat).toHaveBeenCalledWith("side-9"));
    await waitFor(() => expect(listActivity.mock.calls.length).toBeGreaterThan(calls));
  });

  it("shows more ended runs while the platform has them", async () => {
    const first = Array.from({ length: 2 }, (_, index) => run({ run_id: `a${index}`, started_at: today(0) }));
    const listActivity = vi.fn(async (state?: string, _limit?: number, offset?: number) =>
      state === "in_progress"
        ? page([])
        : offset
          ? page([run({ run_id: "z", started_at: today(0) })], 3, 2)
          : page(first, 3),
    );
    renderScreen(null, { listActivity } as unknown as Partial<ApplicationApi>, { route: "/home?panel=activity" });
    fireEvent.click(await screen.findByRole("button", { name: "Show more" }));
    await waitFor(() => expect(screen.getAllByTestId("run-title")).toHaveLength(3));
    expect(screen.queryByRole("button", { name: "Show more" })).toBeNull();
    expect(listActivity).toHaveBeenCalledWith("done", 20, 2, expect.anything());
  });
});
