import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ApplicationRuntimeProvider, type ApplicationRuntime } from "../../application/runtime";
import { NativeToolSurface } from "./NativeToolSurface";

afterEach(cleanup);

function mount(mountTool: (...args: unknown[]) => Promise<string>) {
  const runtime = {
    mountInteractiveTool: vi.fn(mountTool),
    updateInteractiveTool: vi.fn(async () => undefined),
    unmountInteractiveTool: vi.fn(async () => undefined),
  };
  const handler = vi.fn();
  const view = render(
    <ApplicationRuntimeProvider runtime={runtime as unknown as ApplicationRuntime}>
      <NativeToolSurface title="Budget" document="<doc>" bridgeChannel="c-1" onStateRequest={handler} />
    </ApplicationRuntimeProvider>,
  );
  return { runtime, view, handler };
}

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

describe("NativeToolSurface", () => {
  it("mounts the document with its channel and handler, and unmounts it when it goes", async () => {
    const { runtime, view, handler } = mount(async () => "tool-7");
    await settle();
    expect(runtime.mountInteractiveTool).toHaveBeenCalledWith(
      "<doc>",
      expect.any(Object),
      handler,
      "c-1",
      expect.any(Function),
    );
    view.unmount();
    expect(runtime.unmountInteractiveTool).toHaveBeenCalledWith("tool-7");
  });

  it("offers to try again after a failed mount, which mounts afresh", async () => {
    let attempts = 0;
    const { runtime } = mount(async () => {
      if (++attempts === 1) throw new Error("The interactive tool has invalid bounds");
      return "tool-8";
    });
    await settle();
    expect(screen.getByRole("alert").textContent).toContain("This app couldn’t be opened.");
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    await settle();
    expect(runtime.mountInteractiveTool).toHaveBeenCalledTimes(2);
    expect(screen.getByRole("region", { name: "Budget" })).toBeTruthy();
  });

  it("turns an Escape the tool left unhandled into an Escape press at its place in the page", async () => {
    let onEscape: (() => void) | undefined;
    mount(async (...args) => {
      onEscape = args[4] as () => void;
      return "tool-9";
    });
    await settle();
    const seen: { key: string; target: EventTarget | null }[] = [];
    const listener = (event: KeyboardEvent) => seen.push({ key: event.key, target: event.target });
    window.addEventListener("keydown", listener);
    try {
      onEscape?.();
    } finally {
      window.removeEventListener("keydown", listener);
    }
    expect(seen).toEqual([{ key: "Escape", target: screen.getByRole("region", { name: "Budget" }) }]);
  });
});
