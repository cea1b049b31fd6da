import { memo, type ComponentProps } from "react";
import { defaultRehypePlugins, Streamdown, type Components } from "streamdown";
import { imageView, keepsLink } from "../../../lib/chat/markdown-links";
import { AgentLink } from "./AgentLink";
import type { MarkdownProps } from "../markdown-code";
import { hasCodeBlock, useCodePlugin } from "./code-plugin";

type Plugin = NonNullable<Parameters<typeof Streamdown>[0]["rehypePlugins"]>[number];
type SanitizeSchema = { protocols?: Record<string, string[]> } & Record<string, unknown>;

/** The sanitiser also lets images through from data and object URLs; the image renderer decides what shows. */
function sanitizer(): Plugin {
  const [sanitize, schema] = defaultRehypePlugins.sanitize as [unknown, SanitizeSchema];
  const src = [...(schema.protocols?.src ?? []), "data", "blob"];
  return [sanitize, { ...schema, protocols: { ...schema.protocols, src } }] as Plugin;
}

const REHYPE_PLUGINS: Plugin[] = [defaultRehypePlugins.raw!, sanitizer()];

/** Addresses reach the renderers as written; `a` and `img` below apply the rule. */
const keepAddress = (url: string) => url;

function Link({ href, children }: ComponentProps<"a">) {
  if (!keepsLink(href)) return <span>{children}</span>;
  return <AgentLink href={href!}>{children}</AgentLink>;
}

function Image({ src, alt }: ComponentProps<"img">) {
  const view = imageView(typeof src === "string" ? src : null, alt);
  switch (view.kind) {
    case "image":
      return <img src={view.src} alt={view.alt} className="max-h-96 max-w-full rounded-lg" />;
    case "link":
      return <AgentLink href={view.href}>{view.label}</AgentLink>;
    case "text":
      return view.label === "" ? null : <span>{view.label}</span>;
  }
}

const COMPONENTS = { a: Link, img: Image } as unknown as Components;

/**
 * Text the agent wrote, as formatted text: Streamdown and its Markdown and HTML pipeline, a chunk of its own
 * that `Markdown` loads on demand. Streamed words are shown in the frame they arrive in: Streamdown's
 * word animation would hold each one back (faded out, up to 320 ms behind the stream) and nearly doubles the
 * cost of rendering each delta.
 */
export const MarkdownRenderer = memo(function MarkdownRenderer({
  text,
  streaming = false,
  textClass = "text-[15px] leading-relaxed",
}: MarkdownProps) {
  const code = useCodePlugin(hasCodeBlock(text));
  return (
    <Streamdown
      className={`markdown ${textClass}`}
      mode={streaming ? "streaming" : "static"}
      isAnimating={streaming}
      animated={false}
      parseIncompleteMarkdown={streaming}
      plugins={code === null ? undefined : { code }}
      components={COMPONENTS}
      rehypePlugins={REHYPE_PLUGINS}
      urlTransform={keepAddress}
      linkSafety={{ enabled: false }}
      controls={false}
    >
      {text}
    </Streamdown>
  );
});
