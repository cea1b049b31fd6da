import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeAll, expect, it, vi } from "vitest";
import { answers } from "../../../packages/client/test/fixtures";
import { currentRoute, fakePlatform, json, openWorkspace } from "./fixtures.support";

// The side chat screen's code arrives only when the test lets it: the time a chunk takes on a slow machine.
const chatScreenCode = vi.hoisted(() => {
  let release: () => void = () => undefined;
  const arrived = new Promise<void>((resolve) => (release = resolve));
  return { arrived, release: () => release() };
});
vi.mock("../../../dashboard/src/components/chat/ChatView", async (importOriginal) => {
  await chatScreenCode.arrived;
  return importOriginal();
});

// The workspace and the home screen are large: loaded before the test, not inside its waits.
beforeAll(
  () => Promise.all([import("./DesktopWorkspace"), import("../../../dashboard/src/components/home/HomeView")]),
  60_000,
);
afterEach(cleanup);

const composerField = () => document.querySelector<HTMLTextAreaElement>("[data-testid=chat-composer] textarea");

it("leaves no screen behind to type into while the next screen's code arrives", async () => {
  const platform = fakePlatform();
  const created = { ...answers.sideChat, id: "side-7", chat_id: "chat-7" };
  platform.on("POST /v1/agents/chats", () => json(created, 201));
  platform.on("GET /v1/agents/chats", () => json({ ...answers.sideChatPage, items: [created] }));
  platform.on("POST /v1/agents/chats/*/messages", (call) =>
    json({ ...answers.accepted, chat_id: call.path.split("/")[4] }, 202),
  );
  const { desktop } = await openWorkspace("/home", platform);
  await screen.findByTestId("chat-conversation", {}, { timeout: 5000 });
  act(() => desktop.menu("new-side-chat"));
  await waitFor(() => expect(currentRoute()).toBe("/chat/side-7"));
  await act(async () => undefined);
  // A script typing into the first composer the window holds would send to the home conversation, hidden here.
  expect(composerField()).toBeNull();

  chatScreenCode.release();
  const field = await waitFor(
    () => {
      const found = composerField();
      expect(found?.disabled).toBe(false);
      return found!;
    },
    { timeout: 5000 },
  );
  fireEvent.change(field, { target: { value: "Write a file about marigolds" } });
  fireEvent.keyDown(field, { key: "Enter", code: "Enter" });
  await waitFor(() => expect(platform.count("POST", "/v1/agents/chats/chat-7/messages")).toBe(1));
  expect(platform.count("POST", "/v1/agents/chats/chat-1/messages")).toBe(0);
}, 20_000);
