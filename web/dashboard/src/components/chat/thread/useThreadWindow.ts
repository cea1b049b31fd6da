/**
 * How much of a long thread is in the page: the newest rows when it opens,
 * growing toward the oldest as the reader scrolls up, so that the page does
 * not grow with the whole history. Rows that arrive later are added at the
 * bottom and none leaves the top, so what the reader looks at never moves.
 */
import { useCallback, useState } from "react";

export const WINDOW_STEP = 40;

export interface ThreadWindow {
  /** The index of the first row shown. */
  readonly start: number;
  /** Shows another step of older rows; false when every row is shown. */
  grow(): boolean;
  /** Shows everything from a little above the given row on. */
  include(index: number): void;
}

export function useThreadWindow(total: number): ThreadWindow {
  const [first, setFirst] = useState(() => Math.max(0, total - WINDOW_STEP));
  // A list that became shorter still shows a full step.
  const start = Math.min(first, Math.max(0, total - WINDOW_STEP));
  const grow = useCallback(() => {
    if (start === 0) return false;
    setFirst(Math.max(0, start - WINDOW_STEP));
    return true;
  }, [start]);
  const include = useCallback(
    (index: number) => setFirst((current) => Math.max(0, Math.min(current, index - WINDOW_STEP / 4))),
    [],
  );
  return { start, grow, include };
}
