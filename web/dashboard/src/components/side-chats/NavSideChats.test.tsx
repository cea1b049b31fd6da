import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { answers } from "../../../../packages/client/test/fixtures";
import { runEvents, settle } from "../../lib/chat/hub-harness";
import { conversationPlatform, mountScreen, problem } from "../chat/conversation.support";
import { NavSideChats } from "./NavSideChats";
import { SideChatMenu } from "./SideChatMenu";

afterEach(cleanup);

const chat = (id: string, title: string | null, archived = false) => ({
  ...answers.sideChat,
  id,
  chat_id: `chat-${id}`,
  title,
  archived_at: archived ? answers.sideChat.created_at : null,
});

function platformWith(active: object[], archived: object[] = [], counts: object[] = []) {
  const platform = conversationPlatform();
  const lists = { active, archived };
  platform.on("GET /api/agents/chats", (call) => {
    const items = call.query.get("archived") === "true" ? lists.archived : lists.active;
    return { items, limit: 100, offset: 0, total: items.length };
  });
  platform.on("GET /api/agents/notifications/conversations", () => counts);
  // The platform names a side chat in its address by its chat id, not its session id.
  platform.on("PATCH /api/agents/chats/*", (call) => {
    const chatId = call.path.split("/").at(-1)!;
    const all = [...lists.active, ...lists.archived] as ReturnType<typeof chat>[];
    const found = all.find((item) => item.chat_id === chatId);
    if (found === undefined) return problem(404, "This conversation does not exist");
    const id = found.id;
    const body = call.body as { title?: string; archived?: boolean };
    const next = {
      ...found,
      title: body.title ?? found.title,
      archived_at: body.archived === undefined ? found.archived_at : body.archived ? found.created_at : null,
    };
    lists.active = lists.active.filter((item) => (item as typeof found).id !== id);
    lists.archived = lists.archived.filter((item) => (item as typeof found).id !== id);
    (next.archived_at === null ? lists.active : lists.archived).unshift(next);
    return next;
  });
  return platform;
}

const patches = (platform: ReturnType<typeof conversationPlatform>) =>
  platform.calls.filter((call) => call.method === "PATCH").map((call) => [call.path.split("/").at(-1), call.body]);

const rows = () => screen.queryAllByTestId("side-chat-row");

describe("the sidebar's side chats", () => {
  it("lists the active chats in order, naming an untitled one, with the mark that matters most", async () => {
    const platform = platformWith(
      [chat("a", "Trip"), chat("b", null), chat("c", "Taxes"), chat("d", "Books")],
      [],
      [
        { chat_id: "chat-a", unread_count: 2, has_pending_approval: true },
        { chat_id: "chat-c", unread_count: 1, has_pending_approval: false },
      ],
    );
    const mounted = mountScreen(() => <NavSideChats />, { platform });
    await waitFor(() => expect(rows().map((row) => row.textContent)).toEqual(["Trip", "New chat", "Taxes", "Books"]));
    const run = runEvents("chat-d", "run-1");
    mounted.send(run.start());
    await waitFor(() =>
      expect(rows().map((row) => row.dataset.activity)).toEqual(["needs-you", "", "unread", "working"]),
    );
    expect(screen.getByRole("link", { name: "Trip, needs your OK" })).toBeTruthy();
    expect(screen.getByRole("link", { name: "Books, working" })).toBeTruthy();
  });

  it("invites a first side chat when there is none", async () => {
    mountScreen(() => <NavSideChats />, { platform: platformWith([]) });
    expect((await screen.findByTestId("side-chats-empty")).textContent).toBe("Start a side chat for a separate topic.");
  });

  it.each([
    { entry: "   ", key: "Enter", saved: [] },
    { entry: "Trip", key: "Enter", saved: [] },
    { entry: "Holiday", key: "Escape", saved: [] },
    { entry: "  Holiday ", key: "Enter", saved: [["chat-a", { title: "Holiday" }]] },
  ])("renaming to $entry with $key saves $saved", async ({ entry, key, saved }) => {
    const platform = platformWith([chat("a", "Trip")]);
    mountScreen(() => <NavSideChats />, { platform });
    fireEvent.click(await screen.findByRole("button", { name: "More for Trip" }));
    fireEvent.click(await screen.findByText("Rename"));
    const field = await screen.findByTestId("side-chat-rename");
    expect((field as HTMLInputElement).value).toBe("Trip");
    fireEvent.change(field, { target: { value: entry } });
    fireEvent.keyDown(field, { key });
    await act(settle);
    expect(patches(platform)).toEqual(saved);
    expect(screen.queryByTestId("side-chat-rename")).toBeNull();
  });

  it("archives with an Undo that restores, and lists the archived chat meanwhile", async () => {
    const platform = platformWith([chat("a", "Trip")]);
    mountScreen(() => <NavSideChats />, { platform });
    fireEvent.click(await screen.findByRole("button", { name: "More for Trip" }));
    fireEvent.click(await screen.findByText("Archive"));
    const undo = await screen.findByRole("button", { name: "Undo" });
    await waitFor(() => expect(rows()).toHaveLength(0));
    fireEvent.click(screen.getByRole("button", { name: "Archived side chats" }));
    const popup = await screen.findByTestId("archived-side-chats-popup");
    await waitFor(() => expect(within(popup).getAllByTestId("archived-side-chat")).toHaveLength(1));
    fireEvent.click(undo);
    await waitFor(() => expect(rows()).toHaveLength(1));
    expect(patches(platform)).toEqual([
      ["chat-a", { archived: true }],
      ["chat-a", { archived: false }],
    ]);
  });

  it("shows a failed archive as a notice and keeps the chat", async () => {
    const platform = platformWith([chat("a", "Trip")]);
    platform.on("PATCH /api/agents/chats/*", () => problem(503, "Unavailable"));
    mountScreen(() => <NavSideChats />, { platform });
    fireEvent.click(await screen.findByRole("button", { name: "More for Trip" }));
    fireEvent.click(await screen.findByText("Archive"));
    expect(await screen.findByText("Couldn't archive this chat. Try again.")).toBeTruthy();
    expect(rows()).toHaveLength(1);
  });

  it("marks the archived list when an archived chat has news, and restores from it", async () => {
    const platform = platformWith(
      [],
      [chat("z", "Old")],
      [{ chat_id: "chat-z", unread_count: 1, has_pending_approval: false }],
    );
    mountScreen(() => <NavSideChats />, { platform });
    fireEvent.click(await screen.findByRole("button", { name: "Archived side chats, unread updates" }));
    const entry = await screen.findByTestId("archived-side-chat");
    expect(within(entry).getByRole("img", { name: "Unread updates" })).toBeTruthy();
    fireEvent.click(within(entry).getByRole("button", { name: "Restore" }));
    await waitFor(() => expect(rows().map((row) => row.textContent)).toEqual(["Old"]));
  });
});

describe("the open side chat's menu", () => {
  it("keeps the rename dialog open with the failure, and only closes on an unchanged name", async () => {
    const platform = platformWith([chat("a", "Trip")]);
    platform.on("PATCH /api/agents/chats/*", () => problem(503, "Unavailable"));
    mountScreen(() => <SideChatMenu chat={chat("a", "Trip")} />, { platform });
    fireEvent.click(screen.getByRole("button", { name: "More for this chat" }));
    fireEvent.click(await screen.findByText("Rename"));
    const dialog = await screen.findByTestId("side-chat-rename-dialog");
    const field = within(dialog).getByLabelText("Chat name");
    fireEvent.change(field, { target: { value: "Holiday" } });
    fireEvent.click(within(dialog).getByRole("button", { name: "Save" }));
    expect(await within(dialog).findByRole("alert")).toHaveProperty(
      "textContent",
      "Couldn't rename this chat. Try again.",
    );
    fireEvent.change(field, { target: { value: " Trip " } });
    fireEvent.click(within(dialog).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(screen.queryByTestId("side-chat-rename-dialog")).toBeNull());
    expect(patches(platform)).toHaveLength(1);
  });
});
