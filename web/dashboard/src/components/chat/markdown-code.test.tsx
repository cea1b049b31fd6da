import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { requestState, runEvents, settle } from "../../lib/chat/hub-harness";
import { mountConversation } from "./conversation.support";
import { heldRenderer } from "./markdown-renderer.support";

vi.mock("./messages/MarkdownRenderer", async () => (await import("./markdown-renderer.support")).heldRendererModule());

// The page never falls idle here, so only the conversation itself can start the renderer's load.
const idle = { request: window.requestIdleCallback, cancel: window.cancelIdleCallback };
beforeAll(() => {
  window.requestIdleCallback = () => 0;
  window.cancelIdleCallback = () => undefined;
});
afterAll(() => {
  cleanup();
  window.requestIdleCallback = idle.request;
  window.cancelIdleCallback = idle.cancel;
});

describe("a first reply in an empty conversation", () => {
  it("starts the renderer's load when the message is sent, and shows the reply's text only once it is there", async () => {
    const c = mountConversation();
    await screen.findByRole("textbox", { name: "Message Nova" });
    expect(heldRenderer.requests).toBe(0);

    fireEvent.change(screen.getByRole("textbox", { name: "Message Nova" }), { target: { value: "Hello" } });
    fireEvent.click(screen.getByRole("button", { name: "Send" }));
    await waitFor(() => expect(heldRenderer.requests).toBe(1));

    const r1 = runEvents("chat-1", "r1");
    c.send(requestState("chat-1", "1-1", "assigned", "r1", "e1"), r1.start(), r1.delta("Hi **there**"));
    await act(settle);
    expect(screen.queryByTestId("formatted")).toBeNull();
    expect(screen.queryByText(/Hi \*\*there/)).toBeNull();

    heldRenderer.arrive();
    expect((await screen.findByTestId("formatted")).textContent).toBe("Hi **there**");
  });
});
