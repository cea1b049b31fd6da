/**
 * Opening a PDF with PDF.js, which parses it in its own worker, off the page's thread. The library
 * (about 440 KB) is fetched when the first PDF opens, not with the screens that may show one.
 */
import type { PDFDocumentProxy } from "pdfjs-dist";

/** A document that does not open in this time is given up, so a hostile file never leaves a spinner behind. */
export const PDF_OPEN_TIMEOUT_MS = 15_000;
/** Pictures larger than this many pixels are skipped rather than decoded. */
const MAX_IMAGE_PIXELS = 64 * 1024 * 1024;

let worker: Worker | null = null;

async function pdfLibrary() {
  const library = await import("pdfjs-dist");
  if (worker === null) {
    worker = new Worker(new URL("pdfjs-dist/build/pdf.worker.min.mjs", import.meta.url), { type: "module" });
    library.GlobalWorkerOptions.workerPort = worker;
  }
  return library;
}

/** Opens the bytes as a PDF document; it rejects for a broken file or one that takes too long. */
export interface OpenedPdf {
  readonly document: PDFDocumentProxy;
  /** Ends the document's work in the worker and frees what it holds. */
  close(): Promise<void>;
}

export async function openPdf(bytes: Uint8Array, timeoutMs = PDF_OPEN_TIMEOUT_MS): Promise<OpenedPdf> {
  const { getDocument } = await pdfLibrary();
  const task = getDocument({
    data: bytes,
    useWasm: false,
    maxImageSize: MAX_IMAGE_PIXELS,
    enableXfa: false,
  });
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error("The PDF took too long to open.")), timeoutMs);
  });
  try {
    const document = await Promise.race([task.promise, timeout]);
    return { document, close: () => task.destroy() };
  } catch (error) {
    void task.destroy();
    throw error;
  } finally {
    clearTimeout(timer);
  }
}
