/** Loading a slide deck into a container with the PPTX renderer, once the archive has been checked. */
import { checkOfficeArchive } from "../../../lib/files/office-parsers";

export const SLIDE_RATIO = 9 / 16;

export type SlideDeck = Awaited<ReturnType<typeof loadSlides>>;

/** The deck drawn `width` pixels wide; nothing is shown until a slide is rendered. */
export async function loadSlides(container: HTMLElement, width: number, bytes: Uint8Array) {
  await checkOfficeArchive(bytes);
  const { init } = await import("pptx-preview");
  const previewer = init(container, { width, height: Math.round(width * SLIDE_RATIO), mode: "slide" });
  await previewer.load(bytes.slice().buffer);
  if (!previewer.slideCount) throw new Error("The presentation has no slides.");
  return previewer;
}
