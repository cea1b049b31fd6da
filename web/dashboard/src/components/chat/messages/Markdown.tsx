import { memo, Suspense } from "react";
import { markdownRenderer, type MarkdownProps } from "../markdown-code";

export type { MarkdownProps } from "../markdown-code";

/**
 * Text the agent wrote, as formatted text. Until the renderer's code has arrived the text is not shown at all
 * (never as plain text that then reflows into Markdown); screens that open with formatted text wait for it
 * with `useMarkdownReady`, so this holds back only text that arrives before the code does.
 */
export const Markdown = memo(function Markdown(props: MarkdownProps) {
  return (
    <Suspense fallback={null}>
      <markdownRenderer.Component {...props} />
    </Suspense>
  );
});
