import { ArrowDown } from "lucide-react";
import { useLayoutEffect, useRef, type ReactNode } from "react";
import { useStickToBottom } from "use-stick-to-bottom";
import { t } from "@lumaro/localization";
import { useReservedRoom } from "./useReservedRoom";
import type { ThreadWindow } from "./useThreadWindow";

/** How close to the top the reader must scroll before older rows are added. */
const GROW_WITHIN_PX = 200;

export interface ThreadLogProps {
  readonly window: ThreadWindow;
  /** Changes whenever the rows shown change, so that the scroll position is kept when older ones are added. */
  readonly firstKey: string | null;
  /** A reply is streaming in: the log follows its growth without animating. */
  readonly streaming?: boolean;
  readonly children: ReactNode;
}

/** The scrolling log of the thread: sticks to the bottom while the reader is there, with a button back down. */
export function ThreadLog({ window: shown, firstKey, streaming = false, children }: ThreadLogProps) {
  const { scrollRef, contentRef, isAtBottom, scrollToBottom } = useStickToBottom({
    initial: "smooth",
    // Each scroll step repaints the whole log, which the engine does in software here: a smooth scroll for every
    // new line of a streaming reply kept the page painting the log in most frames and behind the stream.
    resize: streaming ? "instant" : "smooth",
  });
  const room = useReservedRoom(streaming, scrollRef, contentRef);
  const heightBeforeGrowth = useRef<number | null>(null);
  const lastTop = useRef(0);

  useLayoutEffect(() => {
    const element = scrollRef.current;
    const rows = room.rowsRef.current;
    if (element === null || rows === null) return;
    const before = heightBeforeGrowth.current;
    heightBeforeGrowth.current = null;
    if (before !== null) {
      // The rows above grew by this much, whatever room is reserved below them.
      const added = rows.offsetHeight - before;
      room.rowsAddedAbove(added);
      element.scrollTop += added;
    }
    // Rows too few to scroll could never be scrolled up to for more: add older ones until they can.
    else if (element.clientHeight > 0 && element.scrollHeight <= element.clientHeight) shown.grow();
  }, [firstKey, scrollRef, shown, room]);

  // Without a resize observer (older engines) the log still scrolls, without sticking.
  const observed = typeof ResizeObserver === "function";
  return (
    <div className="relative min-h-0 flex-1">
      {/* Sized by its parent alone and contained, the log is a layout boundary: a streamed word re-lays out and
          repaints the log's changed lines only, where it used to repaint the whole window. */}
      <div
        ref={scrollRef}
        className="h-full overflow-y-auto [contain:strict] focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-ring"
        role="log"
        aria-label={t("chat.threadLabel")}
        // The log scrolls with the keys once it has the focus, so it is a stop of the Tab order.
        // eslint-disable-next-line jsx-a11y/no-noninteractive-tabindex
        tabIndex={0}
        data-testid="thread-log"
        onScroll={(event) => {
          const element = event.currentTarget;
          // Only the reader going up asks for more; the log's own scroll down to the bottom does not.
          const goingUp = element.scrollTop < lastTop.current;
          lastTop.current = element.scrollTop;
          if (!streaming) room.release();
          if (!goingUp || element.scrollTop > GROW_WITHIN_PX) return;
          const height = room.rowsRef.current?.offsetHeight ?? 0;
          if (shown.grow()) heightBeforeGrowth.current = height;
        }}
      >
        <div ref={observed ? contentRef : undefined} className="mx-auto w-[min(720px,100%)]">
          <div ref={room.rowsRef} className="flex flex-col gap-3 p-6">
            {children}
          </div>
        </div>
      </div>
      {!isAtBottom && (
        <button
          type="button"
          className="absolute bottom-3 left-1/2 grid size-9 -translate-x-1/2 cursor-pointer place-items-center rounded-full border border-border bg-background text-foreground shadow-[0_4px_16px_rgb(0_0_0/0.14)] focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-ring"
          aria-label={t("chat.scrollToLatest")}
          title={t("chat.scrollToLatest")}
          data-testid="thread-scroll-down"
          onClick={() => {
            // The button goes once at the bottom: the log keeps the focus it had.
            scrollRef.current?.focus({ preventScroll: true });
            void scrollToBottom("smooth");
          }}
        >
          <ArrowDown size={16} aria-hidden="true" />
        </button>
      )}
    </div>
  );
}
