/**
 * How much of a long thread is in the page: the newest rows, growing toward
 * the oldest as the reader scrolls up, so that the page does not grow with
 * the whole history.
 */
import { useCallback, useState } from "react";

export const WINDOW_STEP = 40;

export interface ThreadWindow {
  /** The index of the first row shown. */
  readonly start: number;
  /** Shows another step of older rows; false when every row is shown. */
  grow(): boolean;
  /** Shows everything from the given row on. */
  include(index: number): void;
}

export function useThreadWindow(total: number): ThreadWindow {
  // Counted from the end, so that new rows at the bottom keep the window's size.
  const [size, setSize] = useState(WINDOW_STEP);
  const start = Math.max(0, total - size);
  const grow = useCallback(() => {
    if (start === 0) return false;
    setSize((current) => current + WINDOW_STEP);
    return true;
  }, [start]);
  const include = useCallback(
    (index: number) => setSize((current) => Math.max(current, total - Math.max(0, index - WINDOW_STEP / 4))),
    [total],
  );
  return { start, grow, include };
}
