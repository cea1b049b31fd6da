import type { ComponentProps } from "react";
import { Streamdown, type Components } from "streamdown";
import { t } from "@lumaro/localization";
import { CenteredSpinner } from "@lumaro/ui";
import { useApplicationRuntime } from "../../../application/runtime";
import type { FileRecord } from "../../../lib/files/file-kinds";
import { UnavailableView } from "../UnavailableView";
import { useFileText } from "./useFileQuery";

/** Only web and mail addresses leave the app, through the desktop's browser; nothing replaces the page. */
function Link({ href, children }: ComponentProps<"a">) {
  const runtime = useApplicationRuntime();
  const external = typeof href === "string" && /^(https?:|mailto:)/i.test(href);
  if (!external) return <span>{children}</span>;
  return (
    <a
      href={href}
      onClick={(event) => {
        event.preventDefault();
        void runtime.openExternal(href);
      }}
    >
      {children}
    </a>
  );
}

/** Pictures in a document file could reach any address; they are shown as their description. */
function Picture({ alt }: ComponentProps<"img">) {
  return alt ? <span>{alt}</span> : null;
}

const COMPONENTS = { a: Link, img: Picture } as unknown as Components;

/** A Markdown file as formatted text; Streamdown is a chunk of its own, loaded with this view. */
export default function MarkdownView({ file }: { file: FileRecord }) {
  const text = useFileText(file);
  if (text.isError) return <UnavailableView file={file} title={t("viewer.readFailed")} />;
  if (text.data === undefined) return <CenteredSpinner label={t("viewer.loading")} />;
  return (
    <div data-testid="markdown-view">
      <Streamdown className="markdown text-[14px] leading-relaxed" mode="static" components={COMPONENTS}>
        {text.data}
      </Streamdown>
    </div>
  );
}
