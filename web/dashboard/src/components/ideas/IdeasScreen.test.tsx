import { act, cleanup, fireEvent, renderHook, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ProblemError, type ApplicationApi, type Idea, type IdeasView } from "@lumaro/client";
import { useMarkIdeasSeen } from "../../lib/ideas/queries";
import { renderScreen } from "../../test-support/screens.support";
import { conversationPlatform, mountScreen } from "../chat/conversation.support";
import { IdeasScreen } from "./IdeasScreen";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function idea(id: string, fields: Partial<Idea> = {}): Idea {
  return {
    id,
    emoji: "💡",
    category: null,
    title: `Idea ${id}`,
    detail: "Some detail",
    sources: [],
    status: "new",
    created_at: "2026-03-01T10:00:00Z",
    seen_at: "2026-03-01T10:00:00Z",
    snoozed_until: null,
    started_at: null,
    started_request_id: null,
    started_chat_id: null,
    finished_at: null,
    ...fields,
  };
}

function view(items: Idea[], fields: Partial<IdeasView> = {}): IdeasView {
  return { items, in_progress: [], done: [], refreshed_at: null, refreshing: false, new_count: 0, ...fields };
}

function platform(initial: IdeasView, more: Partial<ApplicationApi> = {}) {
  const api = {
    listIdeas: vi.fn(async () => initial),
    startIdea: vi.fn(async (id: string) => ({
      idea: idea(id, { status: "started", started_chat_id: id === "a" ? "chat-a" : null }),
      request_id: "req",
    })),
    snoozeIdea: vi.fn(async () => undefined),
    dismissIdea: vi.fn(async () => undefined),
    restoreIdea: vi.fn(async () => undefined),
    markIdeasSeen: vi.fn(async () => undefined),
    listSideChats: vi.fn(async () => [{ id: "session-a", chat_id: "chat-a" }]),
    createSideChat: vi.fn(async () => ({ id: "session-new", chat_id: "chat-new", title: null, archived_at: null })),
    sendChatMessage: vi.fn(async (chatId: string) => ({ chat_id: chatId, request_id: "r" })),
    ...more,
  };
  return api;
}

const render = (api: object) => renderScreen(<IdeasScreen />, api as Partial<ApplicationApi>, { route: "/ideas" });

describe("the Ideas screen", () => {
  it.each([
    { count: 3, cards: 3, rows: 0 },
    { count: 5, cards: 3, rows: 2 },
  ])("shows $count open ideas as $cards cards and $rows rows", async ({ count, cards, rows }) => {
    const ideas = Array.from({ length: count }, (_, index) => idea(String(index)));
    render(platform(view(ideas)));
    await screen.findByTestId("ideas-top");
    expect(screen.getAllByTestId("idea-card")).toHaveLength(cards);
    expect(screen.queryAllByTestId("idea-row")).toHaveLength(rows);
    expect(screen.queryByText("More ideas") !== null).toBe(rows > 0);
  });

  it("is empty with no ideas anywhere and no refresh going on", async () => {
    render(platform(view([])));
    expect(await screen.findByText("Sam has no ideas yet")).toBeTruthy();
  });

  it("opens the started idea's chat, and nothing when the answer has none", async () => {
    const api = platform(view([idea("a"), idea("b")]));
    const { navigation } = render(api);
    const cards = await screen.findAllByTestId("idea-card");
    fireEvent.click(within(cards[1]!).getByRole("button", { name: "Do it" }));
    await waitFor(() => expect(api.startIdea).toHaveBeenCalledWith("b"));
    await waitFor(() => expect(api.listIdeas).toHaveBeenCalledTimes(2));
    expect(navigation.routes).toEqual([]);
    fireEvent.click(within(cards[0]!).getByRole("button", { name: "Do it" }));
    await waitFor(() => expect(navigation.routes).toEqual(["/chat/session-a"]));
  });

  it("snoozes for a week on Not now, and Undo brings the idea back", async () => {
    const api = platform(view([idea("a")]));
    render(api);
    fireEvent.click(await screen.findByRole("button", { name: "Not for me" }));
    const choice = screen.getByRole("group", { name: "Why not Idea a?" });
    fireEvent.click(within(choice).getByRole("button", { name: "Not now" }));
    await waitFor(() => expect(api.snoozeIdea).toHaveBeenCalledWith("a", 7));
    expect(await screen.findByText("Snoozed for a week")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Undo" }));
    await waitFor(() => expect(api.restoreIdea).toHaveBeenCalledWith("a"));
    expect(api.dismissIdea).not.toHaveBeenCalled();
  });

  it("dismisses a row's idea with a reason", async () => {
    const api = platform(view([idea("0"), idea("1"), idea("2"), idea("3")]));
    render(api);
    fireEvent.click(await screen.findByRole("button", { name: "Not interested: Idea 3" }));
    fireEvent.click(screen.getByRole("button", { name: "Already done" }));
    await waitFor(() => expect(api.dismissIdea).toHaveBeenCalledWith("3"));
    expect(await screen.findByText("Dismissed")).toBeTruthy();
  });

  it("asks for a routine in a new side chat", async () => {
    const api = platform(view([idea("a", { title: "Water the plants" })]));
    const { navigation } = render(api);
    fireEvent.click(await screen.findByRole("button", { name: "Make it a routine" }));
    await waitFor(() =>
      expect(api.sendChatMessage).toHaveBeenCalledWith("chat-new", {
        text: 'Make this a routine: "Water the plants"',
        client_id: expect.any(String),
      }),
    );
    expect(await screen.findByText("Asked. It'll show up under Scheduled once it's set.")).toBeTruthy();
    expect(navigation.routes).toEqual(["/chat/session-new"]);
  });

  it.each([
    {
      error: new ProblemError({
        type: "about:blank",
        title: "Ideas were refreshed recently",
        status: 429,
        detail: "",
        instance: "",
        code: "ideas.refresh_too_soon",
      }),
      text: "Ideas were refreshed recently. Try again in a few minutes.",
    },
    { error: new Error("offline"), text: "Couldn't refresh ideas. Try again." },
  ])("a refused refresh says $text and reads the view again", async ({ error, text }) => {
    const api = platform(view([idea("a")]), { refreshIdeas: vi.fn(async () => Promise.reject(error)) });
    render(api);
    fireEvent.click(await screen.findByRole("button", { name: "Refresh ideas" }));
    expect(await screen.findByText(text)).toBeTruthy();
    await waitFor(() => expect(api.listIdeas).toHaveBeenCalledTimes(2));
  });

  it("lists ideas in progress, with See it only when a chat was started", async () => {
    const started = [
      idea("p", { started_chat_id: "chat-a", started_at: new Date().toISOString() }),
      idea("q", { started_chat_id: null }),
    ];
    render(platform(view([], { in_progress: started })));
    const rows = await screen.findAllByTestId("idea-in-progress");
    expect(rows[0]!.textContent).toContain("Sam is on it · started just now");
    expect(rows[1]!.textContent).toContain("Sam is on it");
    expect(within(rows[1]!).getByRole("button", { name: "See it" }).hasAttribute("disabled")).toBe(true);
  });
});

describe("marking ideas seen", () => {
  it.each([
    { visibility: "visible", marked: 1 },
    { visibility: "hidden", marked: 0 },
  ])("after the delay on a $visibility window", ({ visibility, marked }) => {
    vi.useFakeTimers();
    vi.spyOn(document, "visibilityState", "get").mockReturnValue(visibility as DocumentVisibilityState);
    const markSeen = vi.fn();
    renderHook(() => useMarkIdeasSeen(2, markSeen));
    act(() => void vi.advanceTimersByTime(1999));
    expect(markSeen).not.toHaveBeenCalled();
    act(() => void vi.advanceTimersByTime(1));
    expect(markSeen).toHaveBeenCalledTimes(marked);
    vi.restoreAllMocks();
  });

  it("waits again when the count changes, and not at all without new ideas", () => {
    vi.useFakeTimers();
    const markSeen = vi.fn();
    const { rerender } = renderHook(({ count }) => useMarkIdeasSeen(count, markSeen), { initialProps: { count: 2 } });
    act(() => void vi.advanceTimersByTime(1500));
    rerender({ count: 3 });
    act(() => void vi.advanceTimersByTime(1500));
    expect(markSeen).not.toHaveBeenCalled();
    rerender({ count: 0 });
    act(() => void vi.advanceTimersByTime(5000));
    expect(markSeen).not.toHaveBeenCalled();
  });
});

describe("an idea being worked on", () => {
  const run = (chat_id: string, run_id: string) => ({ chat_id, run_id });
  const search = (at: object, id: string, query: string) => ({
    type: "tool_start",
    ...at,
    tool_call_id: id,
    name: "web_search",
    arguments: { query },
  });
  const ended = (at: object, id: string) => ({
    type: "tool_end",
    ...at,
    tool_call_id: id,
    is_error: false,
    attachments: [],
  });
  const phases = (row: HTMLElement) =>
    [...row.querySelectorAll("[data-phase]")].map((step) => `${step.getAttribute("data-phase")}: ${step.textContent}`);

  it("shows its run's steps as they arrive, including those streamed before the screen loaded", async () => {
    const platform = conversationPlatform();
    const started = idea("p", { status: "started", started_chat_id: "chat-p", started_at: new Date().toISOString() });
    platform.on("GET /api/agents/ideas", () => view([], { in_progress: [started] }));
    const { send } = mountScreen(() => <IdeasScreen />, { route: "/ideas", platform });
    const mine = run("chat-p", "run-1");
    send({ type: "run_start", ...mine, source: "chat", label: null }, search(mine, "t1", "flights to Lisbon"));

    const row = await screen.findByTestId("idea-in-progress");
    const line = () => within(row).getByTestId("idea-in-progress-line").textContent;
    expect(line()).toBe("Nova is on it · Searching the web for 'flights to Lisbon'…");
    expect(phases(row)).toEqual(["running: Searching the web for 'flights to Lisbon'"]);

    const other = run("chat-other", "run-9");
    send(
      ended(mine, "t1"),
      { type: "run_start", ...other, source: "chat", label: null },
      search(other, "t9", "elsewhere"),
      search(mine, "t2", "hotels in Porto"),
    );
    expect(phases(row)).toEqual([
      "done: Searched the web for 'flights to Lisbon'",
      "running: Searching the web for 'hotels in Porto'",
    ]);
    expect(line()).toBe("Nova is on it · Searching the web for 'hotels in Porto'…");

    send(ended(mine, "t2"), { type: "run_end", ...mine, error: "" });
    expect(line()).toBe("Nova is on it · started just now");
    expect(phases(row)).toEqual([
      "done: Searched the web for 'flights to Lisbon'",
      "done: Searched the web for 'hotels in Porto'",
    ]);
  });
});
