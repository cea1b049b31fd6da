import { useEffect, useRef, useState } from "react";
import { t } from "@lumaro/localization";
import { CenteredSpinner } from "@lumaro/ui";
import type { FileRecord } from "../../../lib/files/file-kinds";
import { UnavailableView } from "../UnavailableView";
import { useParsedFile } from "./useFileQuery";
import { drawWordDocument, parseWordDocument } from "./word-document";

/** A Word document, page by page, drawn by docx-preview. */
export default function DocxView({ file }: { file: FileRecord }) {
  const parsed = useParsedFile(file, "document", parseWordDocument);
  const body = useRef<HTMLDivElement | null>(null);
  const [failed, setFailed] = useState(false);
  useEffect(() => {
    const container = body.current;
    if (!parsed.data || container === null) return;
    let current = true;
    setFailed(false);
    drawWordDocument(parsed.data, true).then(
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
      {/* The desk is as wide as its widest page, so a page wider than the view scrolls rather than losing its left side to the centring. */}
      <div
        ref={body}
        className="[&_.docx-wrapper]:min-w-full [&_.docx-wrapper]:w-fit [&_.docx-wrapper]:bg-muted [&_.docx-wrapper]:p-3"
      />
    </div>
  );
}
