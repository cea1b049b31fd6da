import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ReminderForm } from "./ReminderForm";
import { TaskForm } from "./TaskForm";
import { aJob, renderScheduled } from "./scheduled.support";

afterEach(cleanup);

const save = () => fireEvent.click(screen.getByRole("button", { name: "Save" }));

describe("the task form", () => {
  it.each([
    ["a UTC schedule the form can read", "0 13 * * *"],
    ["a custom schedule", "*/15 * * * *"],
  ])("sends no schedule for %s when only the name changes", async (_, schedule) => {
    const job = aJob({ schedule });
    const onDone = vi.fn();
    const { writes } = renderScheduled(<TaskForm job={job} agentName="Ada" onDone={onDone} onCancel={vi.fn()} />, [
      job,
    ]);
    fireEvent.change(screen.getByLabelText("Name"), { target: { value: "Morning news" } });
    save();
    await waitFor(() => expect(onDone).toHaveBeenCalled());
    expect(writes()).toEqual([
      { method: "PATCH", path: "/agents/jobs/job-1", body: { name: "Morning news", prompt: "Summarise the news" } },
    ]);
  });

  it("keeps a custom schedule until the repeat fields are touched, then writes the new one", async () => {
    const job = aJob({ schedule: "*/15 * * * *" });
    const onDone = vi.fn();
    const { writes } = renderScheduled(<TaskForm job={job} agentName="Ada" onDone={onDone} onCancel={vi.fn()} />, [
      job,
    ]);
    expect(screen.getByTestId("schedule-preview").textContent).toBe("Keeps its current schedule.");
    fireEvent.change(screen.getByLabelText("How often"), { target: { value: "custom" } });
    for (const day of ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday"])
      fireEvent.click(screen.getByRole("button", { name: day }));
    expect(screen.getByTestId("schedule-preview").textContent).toBe("Choose at least one day and a time.");
    expect(screen.getByRole("button", { name: "Save" })).toHaveProperty("disabled", true);
    fireEvent.click(screen.getByRole("button", { name: "Sunday" }));
    save();
    await waitFor(() => expect(onDone).toHaveBeenCalled());
    expect(writes()[0]!.body).toMatchObject({ schedule: "0 9 * * 0" });
    expect(writes()[0]!.body).toHaveProperty("timezone");
  });
});

describe("the reminder form", () => {
  it("refuses a time that has passed", () => {
    renderScheduled(<ReminderForm job={null} onDone={vi.fn()} onCancel={vi.fn()} />);
    fireEvent.change(screen.getByLabelText("Remind me to"), { target: { value: "Call Sam" } });
    const now = new Date(Date.now() - 60_000);
    const pad = (value: number) => String(value).padStart(2, "0");
    fireEvent.change(screen.getByLabelText("Date"), {
      target: { value: `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}` },
    });
    fireEvent.change(screen.getByLabelText("Time"), {
      target: { value: `${pad(now.getHours())}:${pad(now.getMinutes())}` },
    });
    expect(screen.getByTestId("schedule-preview").textContent).toBe("Choose a time in the future.");
    expect(screen.getByRole("button", { name: "Save" })).toHaveProperty("disabled", true);
  });

  it("sets a one-time reminder an hour from now by default", async () => {
    const onDone = vi.fn();
    const { writes } = renderScheduled(<ReminderForm job={null} onDone={onDone} onCancel={vi.fn()} />);
    fireEvent.change(screen.getByLabelText("Remind me to"), { target: { value: "  Water the plants " } });
    save();
    await waitFor(() => expect(onDone).toHaveBeenCalled());
    expect(writes()[0]).toMatchObject({
      method: "POST",
      body: { kind: "reminder", name: "Water the plants", prompt: "Water the plants", schedule: "", enabled: true },
    });
    const runAt = Date.parse(String(writes()[0]!.body.run_at));
    expect(runAt).toBeGreaterThan(Date.now());
  });

  it("drops the schedule when a repeating reminder is made one-time", async () => {
    const job = aJob({ kind: "reminder", schedule: "0 9 * * *", timezone: "Europe/Madrid", prompt: "Stretch" });
    const onDone = vi.fn();
    const { writes } = renderScheduled(<ReminderForm job={job} onDone={onDone} onCancel={vi.fn()} />, [job]);
    fireEvent.click(screen.getByLabelText("Once"));
    save();
    await waitFor(() => expect(onDone).toHaveBeenCalled());
    expect(writes()[0]!.body).toMatchObject({ name: "Stretch", schedule: null });
    expect(writes()[0]!.body).toHaveProperty("run_at");
  });
});
