import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { answers } from "../../../../packages/client/test/fixtures";
import { settle } from "../../lib/chat/hub-harness";
import { ChatView } from "./ChatView";
import { conversationPlatform, mountScreen, problem } from "./conversation.support";

afterEach(cleanup);

const side = { ...answers.sideChat, id: "side-1", chat_id: "side-chat-1", title: "Trip plans", archived_at: null };

function platformWith(chats: { active: object[]; archived: object[] }) {
  const platform = conversationPlatform();
  platform.on("GET /api/agents/home", () => answers.home);
  platform.on("GET /api/agents/chats", (call) => {
    const items = call.query.get("archived") === "true" ? chats.archived : chats.active;
    return { items, limit: 100, offset: 0, total: items.length };
  });
  platform.on("GET /api/agents/sessions/*/messages", () => ({ ...answers.historyPage, items: [], total: 0 }));
  return platform;
}

const open = (sessionId: string, platform: ReturnType<typeof conversationPlatform>) =>
  mountScreen(() => <ChatView sessionId={sessionId} />, { platform, route: `/chat/${sessionId}` });

describe("the side chat screen", () => {
  it.each([
    { title: "Trip plans", shown: "Trip plans" },
    { title: null, shown: "New chat" },
  ])("shows an active side chat's conversation under the title $shown", async ({ title, shown }) => {
    open("side-1", platformWith({ active: [{ ...side, title }], archived: [] }));
    const conversation = await screen.findByTestId("chat-conversation");
    expect(conversation.getAttribute("data-chat-id")).toBe("side-chat-1");
    expect(screen.getByTestId("chat-header").textContent).toContain(shown);
    expect(screen.queryByTestId("chat-archived")).toBeNull();
  });

  it("says a chat in neither list isn't available, with the way back", async () => {
    open("gone", platformWith({ active: [side], archived: [] }));
    const placeholder = await screen.findByTestId("chat-unavailable");
    expect(placeholder.textContent).toContain("This chat isn't available");
    expect(screen.getByRole("link", { name: "Back to Nova" }).getAttribute("href")).toBe("#/home");
  });

  it("puts the archived notice in the composer's place; a failed restore is a notice", async () => {
    const platform = platformWith({ active: [], archived: [{ ...side, archived_at: side.created_at }] });
    platform.on("PATCH /api/agents/chats/*", () => problem(503, "Unavailable"));
    open("side-1", platform);
    const archived = await screen.findByTestId("chat-archived");
    expect(archived.textContent).toContain("Archived");
    fireEvent.click(screen.getByRole("button", { name: "Restore" }));
    expect(await screen.findByText("Couldn't restore this chat. Try again.")).toBeTruthy();
  });

  it("sends the main conversation's own session home", async () => {
    open(answers.home.id, platformWith({ active: [], archived: [] }));
    await waitFor(() => expect(window.location.hash).toBe("#/home"));
    await act(settle);
  });
});
