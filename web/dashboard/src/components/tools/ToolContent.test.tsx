import type { ToolStateRequest, ToolStateResponse } from "@lumaro/client";
import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { conversationPlatform, mountScreen } from "../chat/conversation.support";
import { ToolContent } from "./ToolContent";
import "../../lib/jsdom-blob.support";

afterEach(cleanup);

const TS = "2026-12-16T10:00:00Z";
const tool = { id: "tool-1", filename: "budget.app.html" };
const attachment = (id: string) => ({
  id,
  filename: "budget.app.html",
  media_type: "text/html",
  size: 40,
  title: null,
});

type Handler = (request: ToolStateRequest) => Promise<ToolStateResponse>;

function mountTool(current = "tool-1") {
  const platform = conversationPlatform();
  platform.on("GET /api/agents/attachments/*", () => new Response("<h1>Budget</h1>"));
  platform.on("POST /api/agents/apps", () => ({
    id: "app-1",
    attachment_id: "tool-1",
    current_attachment_id: current,
    current_attachment: attachment(current),
    title: "Budget",
  }));
  platform.on("GET /api/agents/apps/*/state", () => ({
    app_id: "app-1",
    data: { total: 3 },
    revision: 2,
    updated_at: TS,
  }));
  const mounts: { document: string; channel: string; handler: Handler }[] = [];
  const runtime = {
    mountInteractiveTool: vi.fn(async (document: string, _bounds: unknown, handler: Handler, channel: string) => {
      mounts.push({ document, channel, handler });
      return `tool-surface-${mounts.length}`;
    }),
    updateInteractiveTool: vi.fn(async () => undefined),
    unmountInteractiveTool: vi.fn(async () => undefined),
  };
  mountScreen(() => <ToolContent file={tool} />, { platform, runtime });
  return { mounts, runtime, platform };
}

describe("ToolContent", () => {
  it("runs the tool's HTML in a surface whose requests reach the app data, and restarts on a new channel", async () => {
    const { mounts, runtime } = mountTool();
    await waitFor(() => expect(mounts).toHaveLength(1));
    expect(mounts[0]!.document).toContain("&lt;h1&gt;Budget&lt;/h1&gt;");
    const answer = await act(() => mounts[0]!.handler({ id: "1", operation: "get" }));
    expect(answer).toEqual({ id: "1", ok: true, result: { data: { total: 3 }, revision: 2 } });
    expect(screen.getByRole("status").textContent).toBe("Saved");

    fireEvent.click(screen.getByRole("button", { name: "Restart" }));
    await waitFor(() => expect(mounts).toHaveLength(2));
    expect(runtime.unmountInteractiveTool).toHaveBeenCalledWith("tool-surface-1");
    expect(mounts[1]!.channel).not.toBe(mounts[0]!.channel);
  });

  it("tells the user an earlier version is shown and opens the current one", async () => {
    mountTool("tool-2");
    fireEvent.click(await screen.findByRole("button", { name: "Open current app" }));
    await waitFor(() => expect(screen.getByTestId("side-panel-file").getAttribute("data-item")).toBe("tool-2"));
  });

  it("shows the tool's source in place of the app", async () => {
    const { mounts, runtime } = mountTool();
    await waitFor(() => expect(mounts).toHaveLength(1));
    fireEvent.click(screen.getByRole("button", { name: "Source" }));
    expect(screen.getByText("<h1>Budget</h1>")).toBeTruthy();
    expect(runtime.unmountInteractiveTool).toHaveBeenCalled();
  });
});
