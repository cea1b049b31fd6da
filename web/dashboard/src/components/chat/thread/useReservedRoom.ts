/**
 * Room kept below a streaming reply. The engine paints in software here, and every scroll of the log repaints all
 * of it; following a reply line by line did that for every line. With room reserved under the reply, the log's
 * height (and with it the scroll to the bottom) changes in steps of half a view: the new words land in the room
 * already shown, and each repaints only its own line.
 *
 * The room stays when the reply ends, so nothing under the reader's eyes moves then; it goes once the reader has
 * scrolled it out of view.
 */
import { useCallback, useEffect, useMemo, useRef, type RefObject } from "react";

/** Room always left under the newest line, so that a step lands before the text reaches the view's edge. */
export const HEADROOM_PX = 72;
/** The smallest step, for very short views. */
const MIN_STEP_PX = 120;

/**
 * The log's height to reserve for rows `rows` px high in a view `view` px high, given the height reserved so far
 * (0 for none): unchanged while the rows and their headroom fit, else the view plus whole steps of half a view.
 */
export function reservedHeight(rows: number, view: number, reserved: number): number {
  const needed = rows + HEADROOM_PX;
  if (needed <= Math.max(view, reserved)) return reserved;
  const step = Math.max(MIN_STEP_PX, Math.round(view / 2));
  return view + Math.ceil((needed - view) / step) * step;
}

export interface ReservedRoom {
  /** The element that holds the rows, measured at its natural height. */
  readonly rowsRef: RefObject<HTMLDivElement | null>;
  /** Lets the room go if the reader no longer sees any of it. */
  release(): void;
  /** Rows were added above: the room moves down with the rows, so what the reader sees can stay in place. */
  rowsAddedAbove(height: number): void;
}

export function useReservedRoom(
  streaming: boolean,
  scrollRef: RefObject<HTMLElement | null>,
  contentRef: RefObject<HTMLElement | null>,
): ReservedRoom {
  const rowsRef = useRef<HTMLDivElement | null>(null);
  const reserved = useRef(0);

  const reserve = useCallback(
    (height: number) => {
      const content = contentRef.current;
      if (content === null || height === reserved.current) return;
      reserved.current = height;
      content.style.minHeight = height === 0 ? "" : `${height}px`;
    },
    [contentRef],
  );

  const release = useCallback(() => {
    const view = scrollRef.current;
    const rows = rowsRef.current;
    if (reserved.current === 0 || view === null || rows === null) return;
    if (view.scrollTop + view.clientHeight <= rows.offsetHeight) reserve(0);
  }, [reserve, scrollRef]);

  const rowsAddedAbove = useCallback(
    (height: number) => {
      if (reserved.current !== 0) reserve(reserved.current + height);
    },
    [reserve],
  );

  useEffect(() => {
    const rows = rowsRef.current;
    if (!streaming) {
      release();
      return;
    }
    if (rows === null || typeof ResizeObserver !== "function") return;
    let frame = 0;
    // The height is set in the next frame, not in the observer's call: a change to the enclosing element there
    // would be an undelivered notification for the observers of the log. The headroom covers that frame.
    const observer = new ResizeObserver(() => {
      if (frame !== 0) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        const view = scrollRef.current;
        if (view !== null) reserve(reservedHeight(rows.offsetHeight, view.clientHeight, reserved.current));
      });
    });
    observer.observe(rows);
    return () => {
      observer.disconnect();
      cancelAnimationFrame(frame);
    };
  }, [streaming, release, reserve, scrollRef]);

  return useMemo(() => ({ rowsRef, release, rowsAddedAbove }), [release, rowsAddedAbove]);
}
