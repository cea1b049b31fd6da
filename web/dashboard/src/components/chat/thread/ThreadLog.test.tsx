import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ThreadLog } from "./ThreadLog";
import { reservedHeight } from "./useReservedRoom";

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

describe("the room kept below a streaming reply", () => {
  it.each([
    { case: "rows that fit the view reserve nothing", rows: 300, reserved: 0, height: 0 },
    { case: "rows reaching the headroom reserve the view and a step", rows: 700, reserved: 0, height: 684 + 342 },
    { case: "rows within the room leave it as it is", rows: 900, reserved: 1026, height: 1026 },
    { case: "rows reaching the room's headroom add whole steps", rows: 1700, reserved: 1026, height: 684 + 4 * 342 },
  ])("$case", ({ rows, reserved, height }) => {
    expect(reservedHeight(rows, 684, reserved)).toBe(height);
  });

  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  /** Elements with the sizes an engine would lay them out at, and their size observers' calls. */
  function layout() {
    const observers = new Map<Element, ResizeObserverCallback>();
    vi.stubGlobal(
      "ResizeObserver",
      class {
        constructor(private readonly callback: ResizeObserverCallback) {}
        observe(target: Element) {
          observers.set(target, this.callback);
        }
        unobserve() {}
        disconnect() {
          for (const [target, callback] of observers) if (callback === this.callback) observers.delete(target);
        }
      },
    );
    const sizes = { rows: 600, top: 0 };
    const resize = async (element: Element, height: number) => {
      const entry = { target: element, contentRect: { height } } as unknown as ResizeObserverEntry;
      observers.get(element)?.([entry], {} as ResizeObserver);
      await act(() => vi.advanceTimersByTimeAsync(40));
    };
    return { sizes, resize };
  }

  const olderRows = { start: 1, grow: () => true, include: () => {} };
  const thread = (streaming: boolean, firstKey = "r1") => (
    <ThreadLog window={olderRows} firstKey={firstKey} streaming={streaming}>
      <p>Reply</p>
    </ThreadLog>
  );

  function mount(sizes: { rows: number; top: number }, streaming: boolean) {
    const result = render(thread(streaming));
    const log = screen.getByRole("log");
    const content = log.firstElementChild as HTMLElement;
    const rows = content.firstElementChild as HTMLElement;
    Object.defineProperty(rows, "offsetHeight", { configurable: true, get: () => sizes.rows });
    Object.defineProperty(log, "clientHeight", { configurable: true, value: 684 });
    Object.defineProperty(log, "scrollHeight", {
      configurable: true,
      get: () => Math.max(sizes.rows, parseFloat(content.style.minHeight) || 0),
    });
    Object.defineProperty(log, "scrollTop", {
      configurable: true,
      get: () => sizes.top,
      set: (top: number) => (sizes.top = Math.max(0, Math.min(top, log.scrollHeight - 684))),
    });
    return {
      log,
      content,
      rows,
      rerender: (now: boolean, firstKey?: string) => result.rerender(thread(now, firstKey)),
    };
  }

  /** A reply that grew past the view and ended with the reader at the bottom of the room. */
  async function endedAtTheBottom() {
    const { sizes, resize } = layout();
    const mounted = mount(sizes, true);
    sizes.rows = 700;
    await resize(mounted.rows, 700);
    mounted.log.scrollTop = 1026 - 684;
    mounted.rerender(false);
    return { sizes, ...mounted };
  }

  it("grows in steps while the reply streams, and a reader scrolled up is not moved", async () => {
    const { sizes, resize } = layout();
    const { log, content, rows } = mount(sizes, true);
    sizes.rows = 700;
    await resize(rows, 700);
    expect(content.style.minHeight).toBe("1026px");
    // A few more lines land in the room: the log's height, and so its scroll, stay as they are.
    sizes.rows = 900;
    await resize(rows, 900);
    expect(content.style.minHeight).toBe("1026px");

    // The reader scrolls up from the bottom.
    for (const top of [1026 - 684, 100]) {
      log.scrollTop = top;
      fireEvent.scroll(log);
      await act(() => vi.advanceTimersByTimeAsync(5));
    }
    sizes.rows = 1000;
    await resize(rows, 1000);
    await resize(content, 1368);
    expect(content.style.minHeight).toBe("1368px");
    expect(log.scrollTop).toBe(100);
  });

  it("stays when the reply ends while the reader sees it, and goes once scrolled out of view", async () => {
    const { log, content } = await endedAtTheBottom();
    await act(() => vi.advanceTimersByTimeAsync(5));
    expect(content.style.minHeight).toBe("1026px");
    expect(log.scrollTop).toBe(1026 - 684);

    log.scrollTop = 0;
    fireEvent.scroll(log);
    expect(content.style.minHeight).toBe("");
  });

  it("keeps the reader's place when older rows are added above while room is still reserved", async () => {
    const { sizes, log, content, rerender } = await endedAtTheBottom();
    log.scrollTop = 300;
    fireEvent.scroll(log);
    log.scrollTop = 150;
    fireEvent.scroll(log);
    expect(content.style.minHeight).toBe("1026px");
    // 1,000 px of older rows arrive above: what the reader looked at moves down by as much.
    sizes.rows = 1700;
    rerender(false, "r0");
    expect(log.scrollTop).toBe(1150);
  });
});
