import { useLayoutEffect, useState } from "react";

/** Whether an element is narrower than a width in rem, followed as it changes. */
export function useNarrow(element: HTMLElement | null, rem: number): boolean {
  const [narrow, setNarrow] = useState(false);
  useLayoutEffect(() => {
    if (element === null || typeof ResizeObserver !== "function") return;
    const measure = () => {
      const root = parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
      setNarrow(element.getBoundingClientRect().width < rem * root);
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [element, rem]);
  return narrow;
}
