import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { useApplicationApi } from "@lumaro/client";
import { looksNumeric, parseCsvStart } from "../../lib/files/csv";
import { isTooLargeToView, type FileRecord, type PreviewKind } from "../../lib/files/file-kinds";
import { fileBytes, fileBytesQuery, fileTextQuery } from "../../lib/files/file-queries";
import { openPdf } from "../../lib/files/pdf-document";
import { FileIcon } from "./FileIcon";
import { OfficeThumbnail } from "./OfficeThumbnail";
import { useObjectUrl } from "./viewers/ImageView";

const NEAR_VIEW = "400px 0px";
const TEXT_CHARS = 1200;
const CSV_CHARS = 4800;
const SHEET_ROWS = 8;
const SHEET_COLUMNS = 5;
const FRAME_CLASS = "relative h-32 w-full overflow-hidden bg-muted";

/** Whether the element has come within 400 pixels of the visible area; it stays true once it has. */
function useNearView(element: HTMLElement | null): boolean {
  const [near, setNear] = useState(false);
  useEffect(() => {
    if (near || element === null) return;
    if (typeof IntersectionObserver !== "function") return setNear(true);
    const observer = new IntersectionObserver(
      (entries) => entries.some((entry) => entry.isIntersecting) && setNear(true),
      {
        rootMargin: NEAR_VIEW,
      },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [element, near]);
  return near;
}

function Icon({ file }: { file: FileRecord }) {
  return (
    <span className="grid size-full place-items-center">
      <FileIcon file={file} size={28} />
    </span>
  );
}

function PictureThumbnail({ file }: { file: FileRecord }) {
  const api = useApplicationApi();
  const bytes = useQuery({ ...fileBytesQuery(api, file), retry: false });
  const url = useObjectUrl(bytes.data);
  const [broken, setBroken] = useState(false);
  if (bytes.isError || broken) return <Icon file={file} />;
  if (url === null) return null;
  return <img src={url} alt="" className="size-full object-cover" onError={() => setBroken(true)} />;
}

function TextThumbnail({ file, kind }: { file: FileRecord; kind: "text" | "markdown" | "csv" }) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const text = useQuery({ ...fileTextQuery(api, queryClient, file), retry: false });
  if (text.isError) return <Icon file={file} />;
  if (text.data === undefined) return null;
  if (kind !== "csv") {
    return (
      <pre className="m-0 size-full overflow-hidden p-2 text-[9px] leading-[1.35] whitespace-pre-wrap">
        {text.data.slice(0, TEXT_CHARS)}
      </pre>
    );
  }
  const rows = parseCsvStart(text.data, CSV_CHARS).slice(0, SHEET_ROWS);
  return (
    <table className="w-full border-collapse text-[9px]">
      <tbody>
        {rows.map((row, r) => (
          <tr key={r}>
            {row.slice(0, SHEET_COLUMNS).map((cell, c) => (
              <td key={c} className={`border border-border px-1 ${looksNumeric(cell) ? "text-right" : ""}`}>
                {cell}
              </td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function PdfThumbnail({ file }: { file: FileRecord }) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const canvas = useRef<HTMLCanvasElement | null>(null);
  const [failed, setFailed] = useState(false);
  useEffect(() => {
    const element = canvas.current;
    if (element === null) return;
    let current = true;
    let close: (() => Promise<void>) | null = null;
    fileBytes(api, queryClient, file)
      .then(openPdf)
      .then(async (opened) => {
        close = opened.close;
        if (!current) return;
        const page = await opened.document.getPage(1);
        const viewport = page.getViewport({
          scale: (element.clientWidth || 240) / page.getViewport({ scale: 1 }).width,
        });
        element.width = Math.floor(viewport.width);
        element.height = Math.floor(viewport.height);
        await page.render({ canvas: element, viewport }).promise;
      })
      .catch(() => current && setFailed(true))
      .finally(() => void close?.());
    return () => {
      current = false;
    };
  }, [api, queryClient, file]);
  if (failed) return <Icon file={file} />;
  return <canvas ref={canvas} className="block w-full bg-white" />;
}

function picture(file: FileRecord, kind: PreviewKind): ReactNode {
  if (isTooLargeToView(file, kind)) return <Icon file={file} />;
  switch (kind) {
    case "image":
      return <PictureThumbnail file={file} />;
    case "pdf":
      return <PdfThumbnail file={file} />;
    case "text":
    case "markdown":
    case "csv":
      return <TextThumbnail file={file} kind={kind} />;
    case "presentation":
    case "document":
      return <OfficeThumbnail file={file} kind={kind} fallback={<Icon file={file} />} />;
    default:
      return <Icon file={file} />;
  }
}

/** Whether a card of this kind carries a thumbnail; the rest show their kind icon alone. */
export function hasThumbnail(kind: PreviewKind): boolean {
  return kind !== "none" && kind !== "tool";
}

/** The picture above a file card: built once the card comes near the visible area. Decorative only. */
export function FileThumbnail({ file, kind }: { file: FileRecord; kind: PreviewKind }) {
  const [frame, setFrame] = useState<HTMLDivElement | null>(null);
  const near = useNearView(frame);
  return (
    <div ref={setFrame} className={FRAME_CLASS} aria-hidden="true" data-testid="file-thumbnail">
      {near ? picture(file, kind) : <span className="block size-full animate-pulse bg-muted" />}
    </div>
  );
}
