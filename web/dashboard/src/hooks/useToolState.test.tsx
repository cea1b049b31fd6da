import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ApplicationApiProvider } from "@lumaro/client";
import { conversationPlatform, problem } from "../components/chat/conversation.support";
import { useToolState } from "./useToolState";

afterEach(cleanup);

const TS = "2026-12-16T10:00:00Z";
const attachment = { id: "tool-1", filename: "budget.app.html", media_type: "text/html", size: 10, title: null };
const generatedApp = {
  id: "app-1",
  attachment_id: "tool-1",
  current_attachment_id: "tool-1",
  current_attachment: attachment,
  title: "Budget",
};

function mount() {
  const platform = conversationPlatform();
  platform.on("POST /api/agents/apps", () => generatedApp);
  platform.on("GET /api/agents/apps/*/state", () => ({ app_id: "app-1", data: null, revision: 0, updated_at: TS }));
  platform.on("PUT /api/agents/apps/*/state", () => problem(503, "Unavailable"));
  const queryClient = new QueryClient();
  const statuses: string[] = [];
  const onSaveStatus = vi.fn((status: string) => statuses.push(status));
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={queryClient}>
      <ApplicationApiProvider api={platform.api}>{children}</ApplicationApiProvider>
    </QueryClientProvider>
  );
  const hook = renderHook(() => useToolState("tool-1", false, onSaveStatus), { wrapper });
  return { hook, statuses, platform };
}

const leaving = () => {
  const event = new Event("beforeunload", { cancelable: true });
  window.dispatchEvent(event);
  return event.defaultPrevented;
};

describe("useToolState", () => {
  it("holds a failed save as unsaved, asks before the window goes, and reports saved once gone", async () => {
    const { hook, statuses } = mount();
    await waitFor(() => expect(hook.result.current.app.data).toBeDefined());
    await act(() => hook.result.current.handleRequest({ id: "g", operation: "get" }));
    expect(hook.result.current.status).toBe("saved");
    expect(leaving()).toBe(false);

    const answer = await act(() =>
      hook.result.current.handleRequest({ id: "s", operation: "set", data: { total: 4 }, revision: 0 }),
    );
    expect(answer).toMatchObject({ ok: false, code: "unavailable" });
    expect(hook.result.current).toMatchObject({ status: "error", hasUnsavedChanges: true });
    expect(leaving()).toBe(true);
    expect(statuses).toContain("unsaved");

    hook.unmount();
    expect(statuses.at(-1)).toBe("saved");
    expect(leaving()).toBe(false);
  });
});
