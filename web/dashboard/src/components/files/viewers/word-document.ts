/** Reading and drawing a Word document with docx-preview, once the archive has been checked. */
import { checkOfficeArchive } from "../../../lib/files/office-parsers";

export async function parseWordDocument(bytes: Uint8Array) {
  await checkOfficeArchive(bytes);
  const library = await import("docx-preview");
  return { library, document: (await library.parseAsync(bytes)) as unknown };
}

export type WordDocument = Awaited<ReturnType<typeof parseWordDocument>>;

/** The document's pages as elements; `inWrapper` sets them on a grey desk. */
export function drawWordDocument({ library, document }: WordDocument, inWrapper: boolean) {
  return library.renderDocument(document, { className: "docx", inWrapper, ignoreLastRenderedPageBreak: true });
}

/**
 * Gives a page of a document that names no page size or margins Word's own:
 * US Letter with one-inch margins. docx-preview would otherwise run the text
 * edge to edge, as wide as its container.
 */
export function giveDefaultPage(page: HTMLElement) {
  if (page.style.width === "") {
    page.style.width = "8.5in";
    page.style.minHeight = "11in";
  }
  if (page.style.paddingLeft === "") page.style.padding = "1in";
}
