import { lazy, Suspense, type ReactNode } from "react";
import { t } from "@lumaro/localization";
import { CenteredSpinner } from "@lumaro/ui";
import { isTooLargeToView, previewKind, type FileRecord, type PreviewKind } from "../../lib/files/file-kinds";
import { UnavailableView } from "./UnavailableView";
import { CsvView } from "./viewers/CsvView";
import { ImageView } from "./viewers/ImageView";
import { TextView } from "./viewers/TextView";
import { ViewerBoundary } from "./viewers/ViewerBoundary";
import { ToolViewer } from "../tools/ToolViewer";

// The heavy viewers are separate chunks, loaded when a file first needs one.
const MarkdownView = lazy(() => import("./viewers/MarkdownView"));
const PdfView = lazy(() => import("./viewers/PdfView"));
const DocxView = lazy(() => import("./viewers/DocxView"));
const XlsxView = lazy(() => import("./viewers/XlsxView"));
const PptxView = lazy(() => import("./viewers/PptxView"));

const FAILURES: Partial<Record<PreviewKind, () => string>> = {
  pdf: () => t("viewer.pdfFailed"),
  document: () => t("viewer.documentFailed"),
  workbook: () => t("viewer.sheet.failed"),
  presentation: () => t("viewer.slides.failed"),
};

/** The view kinds that scroll themselves; the others scroll within the panel. */
export const SELF_SCROLLING_KINDS: ReadonlySet<PreviewKind> = new Set(["tool", "document", "presentation", "workbook"]);

function view(kind: PreviewKind, file: FileRecord): ReactNode {
  switch (kind) {
    case "image":
      return <ImageView file={file} />;
    case "text":
      return <TextView file={file} />;
    case "markdown":
      return <MarkdownView file={file} />;
    case "csv":
      return <CsvView file={file} />;
    case "pdf":
      return <PdfView file={file} />;
    case "document":
      return <DocxView file={file} />;
    case "workbook":
      return <XlsxView file={file} />;
    case "presentation":
      return <PptxView file={file} />;
    case "tool":
      return <ToolViewer file={file} />;
    case "none":
      return <UnavailableView file={file} title={t("viewer.noPreview")} hint={t("viewer.downloadHint")} />;
  }
}

/** The viewer of a file, by its preview kind. */
export function DocumentViewer({ file }: { file: FileRecord }) {
  const kind = previewKind(file);
  if (isTooLargeToView(file, kind)) {
    return <UnavailableView file={file} title={t("viewer.tooLarge")} hint={t("viewer.downloadHint")} />;
  }
  const failure = (FAILURES[kind] ?? (() => t("viewer.readFailed")))();
  return (
    <ViewerBoundary file={file} failure={failure}>
      <Suspense fallback={<CenteredSpinner label={t("viewer.loading")} />}>{view(kind, file)}</Suspense>
    </ViewerBoundary>
  );
}
