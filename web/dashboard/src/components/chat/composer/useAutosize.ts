import { useEffect, useLayoutEffect, type RefObject } from "react";

/** Fits a text field's height to its content; the field's CSS max-height caps it, after which it scrolls. */
function fit(field: HTMLTextAreaElement): void {
  field.style.height = "auto";
  field.style.height = `${field.scrollHeight}px`;
}

/** Keeps the field as tall as its text, again whenever the text, the field's width or the loaded fonts change. */
export function useAutosize(ref: RefObject<HTMLTextAreaElement | null>, value: string): void {
  useLayoutEffect(() => {
    if (ref.current) fit(ref.current);
  }, [ref, value]);

  useEffect(() => {
    const field = ref.current;
    if (!field) return;
    const refit = () => fit(field);
    let width = field.clientWidth;
    const observer =
      typeof ResizeObserver === "function"
        ? new ResizeObserver(() => {
            if (field.clientWidth === width) return;
            width = field.clientWidth;
            refit();
          })
        : null;
    observer?.observe(field);
    const fonts = typeof document.fonts === "object" ? document.fonts : null;
    fonts?.addEventListener("loadingdone", refit);
    return () => {
      observer?.disconnect();
      fonts?.removeEventListener("loadingdone", refit);
    };
  }, [ref]);
}
