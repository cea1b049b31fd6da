import { useQueryClient } from "@tanstack/react-query";
import type { PDFDocumentProxy, RenderTask } from "pdfjs-dist";
import { useEffect, useRef, useState } from "react";
import { useApplicationApi } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { CenteredSpinner } from "@lumaro/ui";
import type { FileRecord } from "../../../lib/files/file-kinds";
import { fileBytes } from "../../../lib/files/file-queries";
import { openPdf, type OpenedPdf } from "../../../lib/files/pdf-document";
import { UnavailableView } from "../UnavailableView";

/** Pages are drawn once they come this close to the visible area. */
const NEAR_VIEW = "800px 0px";

function PdfPage({
  document,
  index,
  width,
  ratio,
}: {
  document: PDFDocumentProxy;
  index: number;
  width: number;
  ratio: number;
}) {
  const canvas = useRef<HTMLCanvasElement | null>(null);
  const [near, setNear] = useState(index === 0);
  const [failed, setFailed] = useState(false);
  useEffect(() => {
    const element = canvas.current;
    if (near || element === null || typeof IntersectionObserver !== "function") return;
    const observer = new IntersectionObserver(
      (entries) => entries.some((entry) => entry.isIntersecting) && setNear(true),
      {
        rootMargin: NEAR_VIEW,
      },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [near]);
  useEffect(() => {
    const element = canvas.current;
    if (!near || element === null || width === 0) return;
    let task: RenderTask | null = null;
    let current = true;
    document
      .getPage(index + 1)
      .then((page) => {
        if (!current) return;
        const scale = (width / page.getViewport({ scale: 1 }).width) * (window.devicePixelRatio || 1);
        const viewport = page.getViewport({ scale });
        element.width = Math.floor(viewport.width);
        element.height = Math.floor(viewport.height);
        task = page.render({ canvas: element, viewport });
        return task.promise;
      })
      .catch((error: unknown) => {
        if (current && !(error instanceof Error && error.name === "RenderingCancelledException")) setFailed(true);
      });
    return () => {
      current = false;
      task?.cancel();
    };
  }, [document, index, near, width]);
  return (
    <div className="relative bg-white shadow-sm" style={{ width, aspectRatio: String(ratio) }}>
      <canvas
        ref={canvas}
        className="block size-full"
        role="img"
        aria-label={t("viewer.pdfPage", { page: index + 1 })}
        data-testid="pdf-page"
      />
      {failed && (
        <p className="absolute inset-0 m-0 grid place-items-center text-[12px] text-muted-foreground">
          {t("viewer.pdfFailed")}
        </p>
      )}
    </div>
  );
}

/** A PDF, page under page, each drawn by PDF.js when it comes near the visible area. */
export default function PdfView({ file }: { file: FileRecord }) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const [retry, setRetry] = useState(0);
  const [container, setContainer] = useState<HTMLDivElement | null>(null);
  const [width, setWidth] = useState(0);
  const [opened, setOpened] = useState<(OpenedPdf & { ratio: number }) | "failed" | null>(null);
  useEffect(() => {
    let current = true;
    let document: OpenedPdf | null = null;
    setOpened(null);
    fileBytes(api, queryClient, file)
      .then(openPdf)
      .then(async (value) => {
        document = value;
        if (!current) return void value.close();
        const viewport = (await value.document.getPage(1)).getViewport({ scale: 1 });
        if (current) setOpened({ ...value, ratio: viewport.width / viewport.height });
      })
      .catch(() => current && setOpened("failed"));
    return () => {
      current = false;
      void document?.close();
    };
  }, [api, queryClient, file, retry]);
  useEffect(() => {
    if (container === null) return;
    const measure = () => setWidth(Math.floor(container.getBoundingClientRect().width));
    measure();
    if (typeof ResizeObserver !== "function") return;
    const observer = new ResizeObserver(measure);
    observer.observe(container);
    return () => observer.disconnect();
  }, [container]);
  if (opened === "failed") {
    return <UnavailableView file={file} title={t("viewer.pdfFailed")} onRetry={() => setRetry((value) => value + 1)} />;
  }
  if (opened === null) return <CenteredSpinner label={t("viewer.loading")} />;
  const { document, ratio } = opened;
  return (
    <div ref={setContainer} className="grid gap-3" data-testid="pdf-view" data-pages={document.numPages}>
      {Array.from({ length: document.numPages }, (_, index) => (
        <PdfPage key={index} document={document} index={index} width={width} ratio={ratio} />
      ))}
    </div>
  );
}
