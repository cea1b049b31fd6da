import { useEffect, useRef, useState } from "react";
import { t } from "@lumaro/localization";
import { CenteredSpinner } from "@lumaro/ui";
import type { FileRecord } from "../../../lib/files/file-kinds";
import { checkOfficeArchive } from "../../../lib/files/office-parsers";
import { UnavailableView } from "../UnavailableView";
import { useParsedFile } from "./useFileQuery";

async function parseDocument(bytes: Uint8Array) {
  await checkOfficeArchive(bytes);
  const { parseAsync } = await import("docx-preview");
  return { library: await import("docx-preview"), document: (await parseAsync(bytes)) as unknown };
}

/** A Word document, page by page, drawn by docx-preview. */
export default function DocxView({ file }: { file: FileRecord }) {
  const parsed = useParsedFile(file, "document", parseDocument);
  const body = useRef<HTMLDivElement | null>(null);
  const [failed, setFailed] = useState(false);
  useEffect(() => {
    const container = body.current;
    if (!parsed.data || container === null) return;
    let current = true;
    setFailed(false);
    parsed.data.library
      .renderDocument(parsed.data.document, { className: "docx", inWrapper: true, ignoreLastRenderedPageBreak: true })
      .then(
        (nodes) => current && container.replaceChildren(...nodes),
        () => current && setFailed(true),
      );
    return () => {
      current = false;
      container.replaceChildren();
    };
  }, [parsed.data]);
  if (parsed.isError || failed) {
    return <UnavailableView file={file} title={t("viewer.documentFailed")} onRetry={() => void parsed.refetch()} />;
  }
  return (
    <div className="h-full overflow-auto" data-testid="document-view">
      {!parsed.data && <CenteredSpinner label={t("viewer.loading")} />}
      <div ref={body} className="[&_.docx-wrapper]:bg-muted [&_.docx-wrapper]:p-3" />
    </div>
  );
}
