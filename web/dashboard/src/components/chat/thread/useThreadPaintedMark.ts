import { useEffect } from "react";

/** The performance mark of the first frame that shows a conversation's thread after the page loaded. */
export const THREAD_PAINTED_MARK = "lumaro:thread-painted";

/** Sets the mark once per page load, in the frame that first draws the thread (benchmarks read it). */
export function useThreadPaintedMark(): void {
  useEffect(() => {
    if (performance.getEntriesByName(THREAD_PAINTED_MARK).length > 0) return;
    const frame = requestAnimationFrame(() => {
      if (performance.getEntriesByName(THREAD_PAINTED_MARK).length === 0) performance.mark(THREAD_PAINTED_MARK);
    });
    return () => cancelAnimationFrame(frame);
  }, []);
}
