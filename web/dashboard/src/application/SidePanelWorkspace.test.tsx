import { act, cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { mountScreen } from "../components/chat/conversation.support";
import { useSidePanel, type SidePanelControl } from "./SidePanelWorkspace";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

let panel: SidePanelControl;
function Screen() {
  panel = useSidePanel();
  return null;
}

/** The workspace at `width` pixels with a file open; `resize` changes the width as the window would. */
function mountWithFile(width: number) {
  let current = width;
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(
    () => ({ width: current, height: 800, left: 0, top: 0, right: current, bottom: 800, x: 0, y: 0 }) as DOMRect,
  );
  mountScreen(() => <Screen />);
  act(() =>
    panel.showItem({
      kind: "file",
      id: "f1",
      title: "bundle",
      file: { id: "f1", filename: "bundle.zip", media_type: "application/zip", size: 1, title: null },
    }),
  );
  return (to: number) => {
    current = to;
    act(() => void window.dispatchEvent(new Event("resize")));
  };
}

const layout = () => screen.getByTestId("side-panel").getAttribute("data-layout");

describe("the side panel workspace", () => {
  it("lays the panel out by the workspace's width alone, whichever way the window got there", () => {
    const resize = mountWithFile(1200);
    const steps = [
      { width: 760, layout: "column" },
      { width: 759, layout: "sheet" },
      { width: 600, layout: "sheet" },
      { width: 759, layout: "sheet" },
      { width: 760, layout: "column" },
      { width: 1200, layout: "column" },
      { width: 760, layout: "column" },
    ];
    const seen = steps.map((step) => {
      resize(step.width);
      return { width: step.width, layout: layout() };
    });
    expect(seen).toEqual(steps);
  });

  it("closes a column panel on Escape with the focus in the file viewer", () => {
    mountWithFile(1200);
    const download = within(screen.getByTestId("document-viewer")).getByRole("button", { name: "Download bundle" });
    download.focus();
    fireEvent.keyDown(download, { key: "Escape" });
    expect(screen.queryByTestId("side-panel")).toBeNull();
  });
});
