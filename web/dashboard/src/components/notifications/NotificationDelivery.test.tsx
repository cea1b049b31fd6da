import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, render, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ApplicationApiProvider, type Notification } from "@lumaro/client";
import { answers } from "../../../../packages/client/test/fixtures";
import { ApplicationRuntimeProvider, type ApplicationRuntime } from "../../application/runtime";
import { ChatTabState } from "../../lib/chat/chat-tab-state";
import { settle } from "../../lib/chat/hub-harness";
import type { NotificationController } from "../../lib/notifications/controller";
import { ChatStreamProvider } from "../chat/ChatStreamProvider";
import { conversationPlatform } from "../chat/conversation.support";
import { NotificationDelivery } from "./NotificationDelivery";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const notice = (id: string, chatId: string, kind: Notification["kind"] = "reply"): Notification => ({
  ...answers.notification,
  id,
  kind,
  chat_id: chatId,
});

function deliver({ quietNow = false, focused = true } = {}) {
  vi.spyOn(document, "hasFocus").mockReturnValue(focused);
  const platform = conversationPlatform();
  let unread: Notification[] = [notice("old-1", "chat-2"), notice("old-2", "chat-2"), notice("old-3", "chat-1")];
  const hour = new Date().getUTCHours();
  const preferences = {
    ...answers.notificationPreferences,
    timezone: "UTC",
    quiet_enabled: quietNow,
    quiet_start_hour: hour,
    quiet_end_hour: (hour + 1) % 24,
  };
  platform.on("GET /api/agents/notifications", () => ({
    items: unread,
    total: unread.length,
    unread_count: unread.length,
    limit: 30,
    offset: 0,
  }));
  platform.on("GET /api/agents/notifications/preferences", () => preferences);
  platform.on("GET /api/agents/notifications/conversations", () => [
    { chat_id: "chat-1", unread_count: 1, has_pending_approval: false },
  ]);
  platform.on("POST /api/agents/notifications/conversations/*/read", () => ({ count: 1 }));
  const show = vi.fn<NotificationController["show"]>(async () => true);
  const controller = { show } as unknown as NotificationController;
  const tab = new ChatTabState();
  tab.open("chat-1");
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={queryClient}>
      <ApplicationApiProvider api={platform.api}>
        <ApplicationRuntimeProvider runtime={{ notifications: controller } as unknown as ApplicationRuntime}>
          <ChatStreamProvider createStream={() => ({ close: () => undefined })}>
            <NotificationDelivery tab={tab} />
          </ChatStreamProvider>
        </ApplicationRuntimeProvider>
      </ApplicationApiProvider>
    </QueryClientProvider>,
  );
  return {
    platform,
    show,
    shownIds: () => show.mock.calls.map(([item]) => item.id),
    /** New notices arrive and the list is read again. */
    arrive: async (...items: Notification[]) => {
      unread = [...items, ...unread];
      await act(() => queryClient.invalidateQueries({ queryKey: ["notifications"] }));
      await act(settle);
    },
  };
}

const loaded = (platform: ReturnType<typeof conversationPlatform>) =>
  waitFor(() =>
    expect(platform.calls.some((call) => call.path === "/api/agents/notifications/preferences")).toBe(true),
  );

describe("delivering notices", () => {
  it("shows nothing for the notices already there at start, then new ones but not the conversation on screen", async () => {
    const delivery = deliver();
    await loaded(delivery.platform);
    await act(settle);
    expect(delivery.show).not.toHaveBeenCalled();
    await delivery.arrive(
      notice("n-here", "chat-1"),
      notice("n-there", "chat-2"),
      notice("n-remind", "chat-1", "reminder"),
    );
    await waitFor(() => expect(delivery.shownIds().sort()).toEqual(["n-remind", "n-there"]));
  });

  it("shows the conversation on screen's notice while the window is in the background", async () => {
    const delivery = deliver({ focused: false });
    await loaded(delivery.platform);
    await act(settle);
    await delivery.arrive(notice("n-here", "chat-1"));
    await waitFor(() => expect(delivery.shownIds()).toEqual(["n-here"]));
  });

  it("shows nothing in quiet hours", async () => {
    const delivery = deliver({ quietNow: true });
    await loaded(delivery.platform);
    await act(settle);
    await delivery.arrive(notice("n-there", "chat-2"));
    await act(settle);
    expect(delivery.show).not.toHaveBeenCalled();
  });

  it("marks the conversation on screen read once while the window is attended", async () => {
    const delivery = deliver();
    const reads = () => delivery.platform.calls.filter((call) => call.path.endsWith("/read")).map((call) => call.path);
    await waitFor(() => expect(reads()).toEqual(["/api/agents/notifications/conversations/chat-1/read"]));
    await act(settle);
    expect(reads()).toHaveLength(1);
  });
});
