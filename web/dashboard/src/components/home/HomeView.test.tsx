import { cleanup, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { answers } from "../../../../packages/client/test/fixtures";
import { conversationPlatform, mountScreen } from "../chat/conversation.support";
import { HomeView } from "./HomeView";
import { heldRenderer } from "../chat/markdown-renderer.support";

vi.mock("../chat/messages/MarkdownRenderer", async () =>
  (await import("../chat/markdown-renderer.support")).heldRendererModule(),
);

afterEach(cleanup);

const row = (id: string, role: string, content: string) => ({ ...answers.historyPage.items[0]!, id, role, content });

function openHome(history: object[]) {
  const platform = conversationPlatform();
  platform.on("GET /api/agents/home", () => answers.home);
  platform.on("GET /api/agents/sessions/*/messages", () => ({ ...answers.historyPage, items: history }));
  return mountScreen(() => <HomeView />, { platform });
}

// In order: the renderer's code arrives once per page, during the second case.
describe("the main conversation and the Markdown renderer's code", () => {
  it("paints an empty conversation without requesting the renderer", async () => {
    openHome([]);
    await screen.findByTestId("home-conversation");
    expect(heldRenderer.requests).toBe(0);
  });

  it("shows a thread with replies only once the renderer has arrived, never its replies without it", async () => {
    openHome([row("h-1", "user", "Hello"), row("h-2", "assistant", "The **answer**")]);
    await waitFor(() => expect(heldRenderer.requests).toBe(1));
    expect(screen.getByTestId("home-loading")).toBeTruthy();
    expect(screen.queryByTestId("home-conversation")).toBeNull();

    heldRenderer.arrive();
    const conversation = await screen.findByTestId("home-conversation");
    expect(within(conversation).getByTestId("formatted").textContent).toBe("The **answer**");
  });
});
