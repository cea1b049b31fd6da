/** Code highlighting is loaded on first need, so that Shiki stays out of the start-up bundle. */
import { useEffect, useState } from "react";
import type { CodeHighlighterPlugin } from "@streamdown/code";

let loaded: CodeHighlighterPlugin | null = null;
let loading: Promise<CodeHighlighterPlugin> | null = null;

function loadCodePlugin(): Promise<CodeHighlighterPlugin> {
  loading ??= import("@streamdown/code").then((module) => (loaded = module.code));
  return loading;
}

/** A fenced code block, finished or still streaming. */
export function hasCodeBlock(markdown: string): boolean {
  return /(^|\n) {0,3}(```|~~~)/.test(markdown);
}

/** The highlighter once it is loaded; loading starts when `needed` first holds. */
export function useCodePlugin(needed: boolean): CodeHighlighterPlugin | null {
  const [plugin, setPlugin] = useState(loaded);
  useEffect(() => {
    if (plugin !== null || !needed) return;
    let current = true;
    loadCodePlugin().then(
      (value) => current && setPlugin(value),
      () => {
        loading = null;
      },
    );
    return () => {
      current = false;
    };
  }, [plugin, needed]);
  return plugin;
}
