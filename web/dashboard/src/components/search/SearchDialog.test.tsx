import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { useEffect } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { answers } from "../../../../packages/client/test/fixtures";
import { conversationPlatform, mountScreen, problem } from "../chat/conversation.support";
import { shimCommandList } from "./cmdk.support";
import { SearchDialog } from "./SearchDialog";
import { SearchProvider, useSearchDialog } from "./SearchProvider";

afterEach(cleanup);

shimCommandList();

const results = {
  messages: [
    {
      id: "m-1",
      chat_id: "chat-s1",
      side_chat_id: "s1",
      role: "assistant",
      snippet: "The **flight** is booked",
      created_at: answers.sideChat.created_at,
    },
    {
      id: "m-2",
      chat_id: "chat-home",
      side_chat_id: null,
      role: "user",
      snippet: "Book a flight",
      created_at: answers.sideChat.created_at,
    },
  ],
  chats: [],
  files: [],
  activity: [
    { run_id: "run-1", title: "Flight check", source: "job", label: null, started_at: answers.sideChat.created_at },
  ],
};

function Opened() {
  const { setOpen } = useSearchDialog();
  useEffect(() => setOpen(true), [setOpen]);
  return null;
}

function openSearch(answer: () => unknown = () => results) {
  const platform = conversationPlatform();
  platform.on("GET /api/agents/search", answer);
  platform.on("GET /api/agents/chats", () => ({
    items: [{ ...answers.sideChat, id: "s1", chat_id: "chat-s1", title: "Trip" }],
    limit: 100,
    offset: 0,
    total: 1,
  }));
  platform.on("GET /api/agents/files", () => ({ items: [answers.agentFile], limit: 4, offset: 0, total: 1 }));
  mountScreen(
    () => (
      <SearchProvider>
        <Opened />
        <SearchDialog />
      </SearchProvider>
    ),
    { platform },
  );
  return platform;
}

const searches = (platform: ReturnType<typeof conversationPlatform>) =>
  platform.calls.filter((call) => call.path === "/api/agents/search").map((call) => call.query.get("q"));

const type = (text: string) => fireEvent.change(screen.getByTestId("search-input"), { target: { value: text } });

describe("the search dialog", () => {
  it("runs one search for quick typing, and opens a found message in its side chat", async () => {
    const platform = openSearch();
    await screen.findByTestId("search-input");
    for (const text of ["f", "fl", "fli", "flight "]) type(text);
    // A busy machine may take a while to answer; the count of searches is what matters.
    const found = await screen.findAllByTestId("search-result", {}, { timeout: 5000 });
    expect(searches(platform)).toEqual(["flight"]);
    expect(platform.calls.find((call) => call.path === "/api/agents/search")?.query.get("limit")).toBe("8");
    expect(found.map((item) => item.textContent)).toEqual([
      expect.stringContaining("The flight is booked"),
      expect.stringContaining("Home"),
      expect.stringContaining("Flight check"),
    ]);
    expect(found[0]!.textContent).toContain("Trip");
    fireEvent.click(found[0]!);
    await waitFor(() => expect(window.location.hash).toBe("#/chat/s1?message=m-1"), { timeout: 5000 });
    expect(screen.queryByTestId("search-dialog")).toBeNull();
  });

  it("offers the destinations, side chats and recent files for a query of spaces", async () => {
    const platform = openSearch();
    await screen.findByTestId("search-input");
    type("   ");
    expect(await screen.findByTestId("search-destination-ideas")).toBeTruthy();
    await waitFor(() => expect(screen.getAllByTestId("search-result")).toHaveLength(2));
    await act(() => new Promise((resolve) => setTimeout(resolve, 300)));
    expect(searches(platform)).toEqual([]);
  });

  it("says search is unavailable when it failed, and that nothing matches when nothing does", async () => {
    let fail = true;
    openSearch(() => (fail ? problem(503, "Unavailable") : { messages: [], chats: [], files: [], activity: [] }));
    await screen.findByTestId("search-input");
    type("flight");
    await waitFor(() =>
      expect(screen.getByTestId("search-status").textContent).toBe("Search isn't available right now."),
    );
    fail = false;
    type("train");
    await waitFor(() => expect(screen.getByTestId("search-status").textContent).toBe("Nothing matches that."));
  });

  it("opens a file in the side panel's document view", async () => {
    openSearch();
    const recent = await screen.findAllByTestId("search-result");
    const file = recent.find((item) => item.getAttribute("data-value")?.startsWith("file:"))!;
    fireEvent.click(file);
    const panel = await screen.findByTestId("document-panel");
    expect(panel.querySelector("h2")?.textContent).toBe(answers.agentFile.title ?? answers.agentFile.filename);
  });
});
