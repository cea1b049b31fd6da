/**
 * The Markdown renderer's code (Streamdown with its Markdown and HTML pipeline, over half a megabyte) is a
 * chunk of its own: a conversation with no messages paints without it. Its load starts when a conversation
 * with messages opens, once a conversation has painted and the page is idle, and when a message is sent, so
 * that the first words of a reply do not wait for a load that has not started.
 */
import { useEffect, useState } from "react";
import type { HistoryMessage } from "@lumaro/client";
import { preloadable } from "../../application/preloadable";

export interface MarkdownProps {
  readonly text: string;
  /** The text is still arriving: incomplete syntax is tolerated. */
  readonly streaming?: boolean;
  /** The type size and leading; messages read at 15 px. */
  readonly textClass?: string;
}

export const markdownRenderer = preloadable<MarkdownProps>(
  async () => (await import("./messages/MarkdownRenderer")).MarkdownRenderer,
);

/** Starts fetching the renderer's code; a failed fetch shows where the renderer is used. */
export function preloadMarkdown(): void {
  markdownRenderer.preload().catch(() => undefined);
}

/** Stored rows that show as formatted text: anything but the user's own messages. */
export function historyNeedsMarkdown(history: readonly HistoryMessage[]): boolean {
  return history.some((row) => row.role !== "user");
}

/**
 * Whether what needs the renderer may show: at once when it is not needed or its code is there; otherwise
 * once the code has arrived (or failed to), so that a thread never shows plain text that then reflows.
 */
export function useMarkdownReady(needed: boolean): boolean {
  const [arrived, setArrived] = useState(markdownRenderer.isLoaded);
  useEffect(() => {
    if (!needed || arrived) return;
    let current = true;
    const settle = () => current && setArrived(true);
    markdownRenderer.preload().then(settle, settle);
    return () => {
      current = false;
    };
  }, [needed, arrived]);
  return !needed || arrived || markdownRenderer.isLoaded();
}

/** Once the calling screen has painted and the page is idle, starts fetching the renderer's code. */
export function useMarkdownPreloadWhenIdle(): void {
  useEffect(() => {
    if (markdownRenderer.isLoaded()) return;
    const idle = window.requestIdleCallback;
    if (typeof idle === "function") {
      const handle = idle(preloadMarkdown, { timeout: 2000 });
      return () => window.cancelIdleCallback(handle);
    }
    const timer = window.setTimeout(preloadMarkdown, 200);
    return () => window.clearTimeout(timer);
  }, []);
}
