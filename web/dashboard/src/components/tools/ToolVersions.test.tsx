import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { conversationPlatform, mountScreen, problem } from "../chat/conversation.support";
import type { GeneratedApp } from "../../lib/tools/tool-state";
import { ToolVersions } from "./ToolVersions";

afterEach(cleanup);

const TS = "2026-12-16T10:00:00Z";
const attachment = (id: string) => ({
  id,
  filename: "budget.app.html",
  media_type: "text/html",
  size: 40,
  title: null,
});
const app: GeneratedApp = {
  id: "app-1",
  attachment_id: "tool-1",
  current_attachment_id: "tool-3",
  current_attachment: attachment("tool-3"),
  title: "Budget",
};
const revision = (id: string) => ({ attachment_id: id, app_id: "app-1", created_at: TS, attachment: attachment(id) });

function mountVersions(restoreAnswer: () => unknown) {
  const platform = conversationPlatform();
  platform.on("GET /api/agents/apps/*/revisions", (call) =>
    Number(call.query.get("offset") ?? 0) === 0
      ? { items: [revision("tool-3"), revision("tool-2")], limit: 2, offset: 0, total: 3 }
      : { items: [revision("tool-1")], limit: 2, offset: 2, total: 3 },
  );
  platform.on("POST /api/agents/apps/*/restore", restoreAnswer);
  const onOpen = vi.fn();
  mountScreen(() => <ToolVersions app={app} canRestore onOpen={onOpen} />, { platform });
  return { platform, onOpen };
}

const restoreVersion = async (name: string) => {
  const row = (await screen.findByText(name)).closest("li")!;
  fireEvent.click(within(row as HTMLElement).getByRole("button", { name: "Restore" }));
  fireEvent.click(await screen.findByRole("button", { name: "Use this version" }));
};

describe("ToolVersions", () => {
  it("numbers the versions newest first across pages and marks the current one", async () => {
    mountVersions(() => app);
    expect(await screen.findByText("Version 3 · Current")).toBeTruthy();
    expect(screen.getByText("Version 2")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Show older versions" }));
    expect(await screen.findByText("Version 1")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Show older versions" })).toBeNull();
  });

  it("restores an earlier version against the current one the user saw, then opens it", async () => {
    const restored = { ...app, current_attachment_id: "tool-4", current_attachment: attachment("tool-4") };
    const { platform, onOpen } = mountVersions(() => restored);
    await restoreVersion("Version 2");
    await waitFor(() => expect(onOpen).toHaveBeenCalledWith(attachment("tool-4")));
    const restore = platform.calls.find((call) => call.path.endsWith("/restore"));
    expect(restore!.body).toEqual({ attachment_id: "tool-2", expected_current_attachment_id: "tool-3" });
  });

  it("says the current version changed when the platform refuses the restore, and refreshes", async () => {
    mountVersions(() => problem(409, "Conflict"));
    await restoreVersion("Version 2");
    expect((await screen.findByRole("alert")).textContent).toContain("The current version changed");
    fireEvent.click(screen.getByRole("button", { name: "Refresh" }));
    expect(await screen.findByText("Version 3 · Current")).toBeTruthy();
  });
});
