import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { useApplicationApi } from "@lumaro/client";
import type { FileRecord } from "../../lib/files/file-kinds";
import { fileBytes } from "../../lib/files/file-queries";
import { loadSlides } from "./viewers/slides";
import { drawWordDocument, giveDefaultPage, parseWordDocument } from "./viewers/word-document";

/** The width of a US Letter page, for a page not laid out yet. */
const LETTER_WIDTH = 816;
const FALLBACK_WIDTH = 240;

type Draw = (stage: HTMLElement, width: number, bytes: Uint8Array) => Promise<void>;

const drawFirstSlide: Draw = async (stage, width, bytes) => {
  const deck = await loadSlides(stage, width, bytes);
  deck.renderSingleSlide(0);
};

/** The first page at its own size, scaled down so that its width is the tile's. */
const drawFirstPage: Draw = async (stage, width, bytes) => {
  const pages = await drawWordDocument(await parseWordDocument(bytes), false);
  const sheet = document.createElement("div");
  sheet.style.width = "max-content";
  sheet.style.transformOrigin = "0 0";
  sheet.replaceChildren(...pages);
  stage.replaceChildren(sheet);
  const page = sheet.querySelector<HTMLElement>("section.docx");
  if (page !== null) giveDefaultPage(page);
  const pageWidth = page?.offsetWidth || LETTER_WIDTH;
  sheet.style.transform = `scale(${width / pageWidth})`;
};

/**
 * The first slide of a deck or the first page of a Word document, drawn small
 * once the card is near the visible area; `fallback` (the kind icon) when the
 * file cannot be read or drawn.
 */
export function OfficeThumbnail({
  file,
  kind,
  fallback,
}: {
  file: FileRecord;
  kind: "presentation" | "document";
  fallback: ReactNode;
}) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const stage = useRef<HTMLDivElement | null>(null);
  const [failed, setFailed] = useState(false);
  useEffect(() => {
    const element = stage.current;
    if (element === null) return;
    let current = true;
    const draw = kind === "presentation" ? drawFirstSlide : drawFirstPage;
    fileBytes(api, queryClient, file)
      .then((bytes) => (current ? draw(element, element.clientWidth || FALLBACK_WIDTH, bytes) : undefined))
      .catch(() => current && setFailed(true));
    return () => {
      current = false;
      element.replaceChildren();
    };
  }, [api, queryClient, file, kind]);
  if (failed) return fallback;
  return (
    <div
      ref={stage}
      className="size-full overflow-hidden bg-white text-black [&_.pptx-preview-wrapper]:bg-white!"
      data-testid="office-thumbnail"
    />
  );
}
