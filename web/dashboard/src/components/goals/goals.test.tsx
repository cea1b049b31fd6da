import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import type { ApplicationApi, Goal } from "@lumaro/client";
import type { ApplicationRuntime } from "../../application/runtime";
import { goal } from "../../lib/goals/fixtures.support";
import { renderScreen } from "../../test-support/screens.support";
import { markdownRenderer } from "../chat/markdown-code";
import { GoalPanel } from "./GoalPanel";
import { GoalsScreen } from "./GoalsScreen";

afterEach(cleanup);
// A goal's text is formatted text, whose renderer is a chunk fetched on first use: here, before any case.
beforeAll(() => markdownRenderer.preload());

function platform(goals: Goal[]) {
  let listed = goals;
  return {
    setGoals: (next: Goal[]) => (listed = next),
    listGoals: vi.fn(async () => listed),
    listGoalSuggestions: vi.fn(async () => []),
    updateGoal: vi.fn(async (id: string, patch: object) => ({ ...listed.find((entry) => entry.id === id)!, ...patch })),
    deleteGoal: vi.fn(async () => undefined),
    createSideChat: vi.fn(async () => ({ id: "session-new", chat_id: "chat-new", title: null, archived_at: null })),
    sendChatMessage: vi.fn(async (chatId: string, _input: object) => ({ chat_id: chatId, request_id: "r" })),
    listSideChats: vi.fn(async () => [{ id: "session-g", chat_id: "chat-g" }]),
  };
}

const renderPanel = (api: object, id = "g1", runtime?: ApplicationRuntime) =>
  renderScreen(<GoalPanel goalId={id} />, api as Partial<ApplicationApi>, { route: "/goals", runtime });

const renderGoals = (api: object) => renderScreen(<GoalsScreen />, api as Partial<ApplicationApi>, { route: "/goals" });

describe("the goal panel", () => {
  it("ticks one step in place, keeping the agent's headings and notes", async () => {
    const plan = "## Week 1\n- [ ] Run 5k\nNote: stretch\n- [ ] Run 10k";
    const api = platform([goal("g1", { plan })]);
    renderPanel(api);
    expect(await screen.findByText("0 of 2 steps done")).toBeTruthy();
    fireEvent.click(screen.getByRole("checkbox", { name: "Run 5k" }));
    await waitFor(() =>
      expect(api.updateGoal).toHaveBeenCalledWith("g1", {
        plan: "## Week 1\n- [x] Run 5k\nNote: stretch\n- [ ] Run 10k",
      }),
    );
  });

  it("sends nothing for a plan whose steps are all blank", async () => {
    const api = platform([goal("g1", { plan: "- [ ] Run" })]);
    renderPanel(api);
    fireEvent.click(await screen.findByRole("button", { name: "Edit plan" }));
    fireEvent.change(screen.getByRole("textbox", { name: "Step 1" }), { target: { value: "   " } });
    fireEvent.click(screen.getByRole("button", { name: "Add step" }));
    fireEvent.click(screen.getByRole("button", { name: "Save plan" }));
    expect(await screen.findByText("Add at least one step to the plan.")).toBeTruthy();
    expect(api.updateGoal).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Remove step 2" }));
    fireEvent.change(screen.getByRole("textbox", { name: "Step 1" }), { target: { value: " Walk " } });
    fireEvent.click(screen.getByRole("button", { name: "Save plan" }));
    await waitFor(() => expect(api.updateGoal).toHaveBeenCalledWith("g1", { plan: "- [ ] Walk" }));
  });

  it.each([
    { typed: "Goal g1", sent: null },
    { typed: "   ", sent: null },
    { typed: " Run a marathon ", sent: "Run a marathon" },
  ])("saves the title $typed only when it changed", async ({ typed, sent }) => {
    const api = platform([goal("g1")]);
    renderPanel(api);
    fireEvent.click(await screen.findByRole("button", { name: "Edit title" }));
    fireEvent.change(screen.getByRole("textbox", { name: "Title" }), { target: { value: typed } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    if (sent === null) {
      await waitFor(() => expect(screen.queryByRole("textbox", { name: "Title" })).toBeNull());
      expect(api.updateGoal).not.toHaveBeenCalled();
    } else {
      await waitFor(() => expect(api.updateGoal).toHaveBeenCalledWith("g1", { title: sent }));
    }
  });

  it("opens from its row with a single close button", async () => {
    renderGoals(platform([goal("g1", { title: "Read more" })]));
    fireEvent.click(await screen.findByText("Read more"));
    const panel = await screen.findByTestId("side-panel");
    await within(panel).findByTestId("goal-panel");
    expect(within(panel).getAllByRole("button", { name: /close/i })).toHaveLength(1);
  });

  it("opens the goal's web links in the browser and follows no link in the app", async () => {
    const detail = "Train with [the club](https://club.example/plan) and read [the notes](notes/week-1).";
    const openExternal = vi.fn(async () => undefined);
    const runtime = { openExternal } as unknown as ApplicationRuntime;
    const { navigation } = renderPanel(platform([goal("g1", { detail })]), "g1", runtime);
    // fireEvent.click answers false when the page prevented the link's own navigation.
    expect(fireEvent.click(await screen.findByRole("link", { name: "the club" }))).toBe(false);
    expect(openExternal).toHaveBeenCalledWith("https://club.example/plan");
    expect(fireEvent.click(screen.getByRole("link", { name: "the notes" }))).toBe(false);
    expect(openExternal).toHaveBeenCalledTimes(1);
    expect(navigation.routes).toEqual([]);
  });

  it("says so when the goal is gone", async () => {
    renderPanel(platform([]));
    expect(await screen.findByText("This goal isn't here anymore.")).toBeTruthy();
  });

  it("deletes after asking, then closes", async () => {
    const api = platform([goal("g1", { title: "Read more" })]);
    renderPanel(api);
    fireEvent.click(await screen.findByRole("button", { name: "Delete goal" }));
    const dialog = await screen.findByRole("alertdialog");
    expect(dialog.textContent).toContain("Sam stops keeping track of “Read more”. This can't be undone.");
    fireEvent.click(within(dialog).getByRole("button", { name: "Delete goal" }));
    await waitFor(() => expect(api.deleteGoal).toHaveBeenCalledWith("g1"));
  });

  it.each([
    { chat: "chat-g", route: "/chat/session-g", sent: undefined },
    { chat: null, route: "/chat/session-new", sent: "Let's talk about my goal: Goal g1 (goal ID: g1)" },
  ])("talks it over in $route", async ({ chat, route, sent }) => {
    const api = platform([goal("g1", { chat_id: chat })]);
    const { navigation } = renderPanel(api);
    fireEvent.click(await screen.findByRole("button", { name: "Talk it over" }));
    await waitFor(() => expect(navigation.routes).toContain(route));
    expect(api.sendChatMessage.mock.calls[0]?.[1]).toEqual(sent && { text: sent, client_id: expect.any(String) });
  });
  it("talks it over again in the chat a failed send already started, under the same message id", async () => {
    const api = platform([goal("g1")]);
    api.sendChatMessage.mockRejectedValueOnce(new Error("offline"));
    const { navigation } = renderPanel(api);
    fireEvent.click(await screen.findByRole("button", { name: "Talk it over" }));
    expect(await screen.findByText("offline")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Talk it over" }));
    await waitFor(() => expect(navigation.routes).toContain("/chat/session-new"));
    expect(api.createSideChat).toHaveBeenCalledTimes(1);
    const ids = api.sendChatMessage.mock.calls.map(([, input]) => (input as { client_id: string }).client_id);
    expect(ids).toEqual([ids[0], ids[0]]);
  });
});

describe("the Goals screen", () => {
  it("shows five active goals, the rest on demand, and the done ones behind their count", async () => {
    const goals = [
      ...Array.from({ length: 7 }, (_, index) => goal(`a${index}`)),
      goal("d1", { status: "done", completed_at: null }),
    ];
    renderGoals(platform(goals));
    await screen.findByText("In progress");
    expect(screen.getAllByTestId("goal-row")).toHaveLength(5);
    fireEvent.click(screen.getByRole("button", { name: "Show more" }));
    expect(screen.getAllByTestId("goal-row")).toHaveLength(7);
    fireEvent.click(screen.getByRole("button", { name: "Show 1 done" }));
    expect(within(screen.getByTestId("goals-done")).getByTestId("goal-detail").textContent).toBe("Done");
  });

  it("starts a suggested goal in a side chat and shows it pending until a new goal is listed", async () => {
    const api = platform([goal("g1")]);
    const { queryClient } = renderGoals(api);
    fireEvent.click(await screen.findByRole("button", { name: "Money" }));
    fireEvent.click(screen.getByRole("button", { name: "Build an emergency fund" }));
    await waitFor(() =>
      expect(api.sendChatMessage).toHaveBeenCalledWith("chat-new", {
        text: "I want to set a goal (Money): Build an emergency fund",
        client_id: expect.any(String),
      }),
    );
    expect((await screen.findByTestId("goal-pending")).textContent).toContain("Sam is setting this up…");
    await queryClient.invalidateQueries({ queryKey: ["goals"], exact: true });
    expect(screen.getByTestId("goal-pending")).toBeTruthy();
    api.setGoals([goal("g1"), goal("g2", { title: "Emergency fund" })]);
    await queryClient.invalidateQueries({ queryKey: ["goals"], exact: true });
    await waitFor(() => expect(screen.queryByTestId("goal-pending")).toBeNull());
  });

  it("starts a goal of the user's own words as something else", async () => {
    const api = platform([]);
    renderGoals(api);
    expect(await screen.findByText("No goals yet")).toBeTruthy();
    const input = screen.getByRole("textbox", { name: "Describe your own goal…" });
    fireEvent.change(input, { target: { value: "  Bake bread  " } });
    fireEvent.submit(input);
    await waitFor(() =>
      expect(api.sendChatMessage.mock.calls[0]?.[1]).toMatchObject({
        text: "I want to set a goal (Other): Bake bread",
      }),
    );
  });

  it("marks a goal done and says the agent stops checking in", async () => {
    const api = platform([goal("g1", { title: "Read more" })]);
    renderGoals(api);
    fireEvent.click(await screen.findByRole("checkbox", { name: "Mark “Read more” as done" }));
    await waitFor(() => expect(api.updateGoal).toHaveBeenCalledWith("g1", { status: "done" }));
    expect(await screen.findByText("Goal done. Sam will stop checking in on it.")).toBeTruthy();
  });
});
