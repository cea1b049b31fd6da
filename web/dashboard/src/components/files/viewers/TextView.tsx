import { useEffect, useState } from "react";
import { t } from "@lumaro/localization";
import { CenteredSpinner } from "@lumaro/ui";
import { useApplicationRuntime } from "../../../application/runtime";
import { extensionOf, type FileRecord } from "../../../lib/files/file-kinds";
import { UnavailableView } from "../UnavailableView";
import { useFileText } from "./useFileQuery";

/**
 * Longer texts are shown plain: Shiki takes most of a second and over 100 MiB
 * to colour a source file of 88 KiB.
 */
export const MAX_HIGHLIGHTED_CHARS = 64 * 1024;
const PLAIN_EXTENSIONS = new Set(["txt", "log", "env", "cfg", "conf"]);

type Highlighter = Awaited<ReturnType<typeof import("shiki").createHighlighter>>;
let highlighter: Promise<{ highlighter: Highlighter; languages: ReadonlySet<string> }> | null = null;

/**
 * Shiki with its JavaScript regular-expression engine: the page's content
 * policy does not let WebAssembly compile, so the Oniguruma engine cannot run.
 */
function loadHighlighter() {
  highlighter ??= Promise.all([import("shiki"), import("shiki/engine/javascript")]).then(async ([shiki, engine]) => ({
    highlighter: await shiki.createHighlighter({
      themes: ["github-light", "github-dark"],
      langs: [],
      engine: engine.createJavaScriptRegexEngine({ forgiving: true }),
    }),
    languages: new Set(Object.keys(shiki.bundledLanguages)),
  }));
  highlighter.catch(() => (highlighter = null));
  return highlighter;
}

/** The language to colour a text in, named by its file's extension; null when it is shown plain. */
export function highlightLanguage(text: string, extension: string | null): string | null {
  if (extension === null || PLAIN_EXTENSIONS.has(extension)) return null;
  return text.length > MAX_HIGHLIGHTED_CHARS ? null : extension;
}

async function highlight(text: string, language: string, dark: boolean): Promise<string | null> {
  const { highlighter, languages } = await loadHighlighter();
  if (!languages.has(language)) return null;
  await highlighter.loadLanguage(language as Parameters<Highlighter["loadLanguage"]>[0]);
  return highlighter.codeToHtml(text, { lang: language, theme: dark ? "github-dark" : "github-light" });
}

/** The text coloured by Shiki (loaded on first need), or null while it loads or when it is not code. */
function useHighlighted(text: string | undefined, extension: string | null, dark: boolean): string | null {
  const [html, setHtml] = useState<string | null>(null);
  useEffect(() => {
    setHtml(null);
    const language = text === undefined ? null : highlightLanguage(text, extension);
    if (text === undefined || language === null) return;
    let current = true;
    highlight(text, language, dark).then(
      (value) => current && setHtml(value),
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [text, extension, dark]);
  return html;
}

const PRE_CLASS = "m-0 overflow-x-auto text-[12px] leading-[1.5] font-mono whitespace-pre";

/** A text or source file as monospace text, coloured when it is code. */
export function TextView({ file }: { file: FileRecord }) {
  const text = useFileText(file);
  const dark = useApplicationRuntime().appearance.resolvedTheme === "dark";
  const html = useHighlighted(text.data, extensionOf(file.filename), dark);
  if (text.isError) return <UnavailableView file={file} title={t("viewer.readFailed")} />;
  if (text.data === undefined) return <CenteredSpinner label={t("viewer.loading")} />;
  if (html !== null) {
    // Shiki escapes the text it colours; the markup is its own spans.
    return (
      <div
        className="[&_pre]:m-0 [&_pre]:overflow-x-auto [&_pre]:p-3 [&_pre]:text-[12px]"
        data-testid="code-view"
        dangerouslySetInnerHTML={{ __html: html }}
      />
    );
  }
  return (
    <pre className={PRE_CLASS} data-testid="text-view">
      {text.data}
    </pre>
  );
}
