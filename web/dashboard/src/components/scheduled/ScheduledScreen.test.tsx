import { cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { ScheduledScreen } from "./ScheduledScreen";
import { aJob, renderScheduled } from "./scheduled.support";

afterEach(cleanup);

describe("the Scheduled screen", () => {
  it("offers the templates when nothing is scheduled, and a template opens a pre-filled task", async () => {
    renderScheduled(<ScheduledScreen />, []);
    const templates = await screen.findByTestId("scheduled-templates");
    expect(within(templates).getByText("Morning brief").nextSibling?.textContent).toBe("Weekdays at 8:00 AM");
    fireEvent.click(within(templates).getByText("Weekly inbox triage"));
    const drawer = await screen.findByTestId("schedule-drawer");
    expect(within(drawer).getByLabelText("Name")).toHaveProperty("value", "Weekly inbox triage");
    expect(within(drawer).getByTestId("schedule-preview").textContent).toMatch(/then every Monday\.$/);
  });

  it("lists reminders, then the tasks by next run with the ones without a run last, six before Show more", async () => {
    const tasks = Array.from({ length: 8 }, (_, index) =>
      aJob({
        id: `job-${index}`,
        name: `Task ${index}`,
        next_run_at: index === 0 ? null : `2030-01-0${9 - index}T09:00:00Z`,
      }),
    );
    const reminder = aJob({
      id: "r-1",
      kind: "reminder",
      prompt: "Call Sam",
      schedule: "",
      next_run_at: null,
      last_status: "completed",
      enabled: false,
    });
    renderScheduled(<ScheduledScreen />, [...tasks, reminder]);
    const list = await screen.findByTestId("scheduled-tasks");
    expect(
      within(list)
        .getAllByTestId("task-row")
        .map((row) => row.textContent?.slice(0, 6)),
    ).toEqual(["Task 7", "Task 6", "Task 5", "Task 4", "Task 3", "Task 2"]);
    fireEvent.click(within(list).getByRole("button", { name: "Show 2 more" }));
    expect(within(list).getAllByTestId("task-row").at(-1)?.textContent).toMatch(/^Task 0/);
    expect(within(screen.getByTestId("scheduled-reminders")).getByTestId("reminder-row").textContent).toContain(
      "One time, Done",
    );
  });
});
