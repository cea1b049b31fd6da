import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ThreadLog } from "./ThreadLog";

afterEach(cleanup);

const everyRow = { start: 0, grow: () => false, include: () => {} };

/** A log 2,000 px high in a 500 px view, scrolled by the reader to `top`. */
function scrollTo(log: HTMLElement, top: number) {
  Object.defineProperty(log, "scrollHeight", { configurable: true, value: 2000 });
  Object.defineProperty(log, "clientHeight", { configurable: true, value: 500 });
  Object.defineProperty(log, "scrollTop", { configurable: true, writable: true, value: top });
  fireEvent.scroll(log);
}

describe("the thread's log by keyboard", () => {
  it("is a labelled stop of the Tab order, so that the keys scroll it", () => {
    render(
      <ThreadLog window={everyRow} firstKey="r1">
        <p>Hello</p>
      </ThreadLog>,
    );
    const log = screen.getByRole("log", { name: "Conversation" });
    expect(log.tabIndex).toBe(0);
  });

  it("keeps the focus in the log when the button back down is pressed and goes away", async () => {
    // The log sticks to the bottom (and so knows it has left it) only where the engine observes sizes.
    vi.stubGlobal(
      "ResizeObserver",
      class {
        observe() {}
        unobserve() {}
        disconnect() {}
      },
    );
    vi.useFakeTimers();
    try {
      render(
        <ThreadLog window={everyRow} firstKey="r1">
          <p>Hello</p>
        </ThreadLog>,
      );
      const log = screen.getByRole("log");
      scrollTo(log, 1499);
      await act(() => vi.advanceTimersByTimeAsync(5));
      scrollTo(log, 100);
      await act(() => vi.advanceTimersByTimeAsync(5));
      const down = screen.getByRole("button", { name: "Scroll to the latest message" });
      down.focus();
      fireEvent.click(down);
      expect(document.activeElement).toBe(log);
    } finally {
      vi.useRealTimers();
      vi.unstubAllGlobals();
    }
  });
});
