import { act, cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { mountScreen } from "../components/chat/conversation.support";
import type { FileSaveStatus } from "../hooks/useToolState";
import { useSidePanel, type SidePanelControl } from "./SidePanelWorkspace";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const file = (id: string) => ({
  kind: "file" as const,
  id,
  title: id,
  file: { id, filename: `${id}.bin`, media_type: "application/octet-stream", size: 1, title: null },
});

let panel: SidePanelControl;
function Screen() {
  panel = useSidePanel();
  return null;
}

/** The workspace with a file open whose content reports `status`. */
function mountWithChanges(status: FileSaveStatus) {
  mountScreen(() => <Screen />);
  act(() => panel.showItem(file("first")));
  act(() => panel.setFileSaveStatus(status));
}

const shownItem = () => screen.queryByTestId("side-panel-file")?.getAttribute("data-item") ?? null;
const leaveDialog = () => screen.getByTestId("side-panel-leave");

describe("the side panel's leave guard", () => {
  it.each([
    ["saving", "Your changes are still saving. Keep this app open until they finish.", true],
    ["unsaved", "Your changes haven’t been saved. Leaving discards them.", false],
  ] as const)("asks before replacing content that is %s", (status, detail, leaveDisabled) => {
    mountWithChanges(status);
    act(() => panel.showItem(file("second")));
    expect(within(leaveDialog()).getByText("Leave this app?")).toBeTruthy();
    expect(within(leaveDialog()).getByText(detail)).toBeTruthy();
    expect(within(leaveDialog()).getByRole("button", { name: "Leave" })).toHaveProperty("disabled", leaveDisabled);
    expect(shownItem()).toBe("first");
  });

  it("keeps the content on Keep open and replaces it on Leave", async () => {
    mountWithChanges("unsaved");
    act(() => panel.close());
    fireEvent.click(within(leaveDialog()).getByRole("button", { name: "Keep open" }));
    await vi.waitFor(() => expect(screen.queryByTestId("side-panel-leave")).toBeNull());
    expect(shownItem()).toBe("first");

    act(() => panel.showItem(file("second")));
    fireEvent.click(within(leaveDialog()).getByRole("button", { name: "Leave" }));
    expect(shownItem()).toBe("second");
  });

  it("lets the user leave once a running save finishes while the question is up", () => {
    mountWithChanges("saving");
    act(() => panel.close());
    act(() => panel.setFileSaveStatus("saved"));
    expect(within(leaveDialog()).getByText("Your changes are saved. You can leave this app.")).toBeTruthy();
    fireEvent.click(within(leaveDialog()).getByRole("button", { name: "Leave" }));
    expect(screen.queryByTestId("side-panel")).toBeNull();
  });

  it("replaces saved content without asking", () => {
    mountWithChanges("saved");
    act(() => panel.showItem(file("second")));
    expect(screen.queryByTestId("side-panel-leave")).toBeNull();
    expect(shownItem()).toBe("second");
  });

  it("keeps the panel a column while its content holds changes, however narrow the window gets", () => {
    let width = 1200;
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(
      () => ({ width, height: 800, left: 0, top: 0, right: width, bottom: 800, x: 0, y: 0 }) as DOMRect,
    );
    const narrow = (to: number) => {
      width = to;
      act(() => void window.dispatchEvent(new Event("resize")));
    };
    mountWithChanges("saved");
    narrow(1200);
    expect(screen.getByTestId("side-panel").getAttribute("data-layout")).toBe("column");
    act(() => panel.setFileSaveStatus("unsaved"));
    narrow(600);
    expect(screen.getByTestId("side-panel").getAttribute("data-layout")).toBe("column");
    act(() => panel.setFileSaveStatus("saved"));
    expect(screen.getByTestId("side-panel").getAttribute("data-layout")).toBe("sheet");
  });
});
