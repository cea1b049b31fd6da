import { ChevronLeft, ChevronRight, Maximize2, Minimize2 } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { t } from "@lumaro/localization";
import { CenteredSpinner, ICON_BUTTON_CLASS } from "@lumaro/ui";
import type { FileRecord } from "../../../lib/files/file-kinds";
import { fileBytes } from "../../../lib/files/file-queries";
import { useApplicationApi } from "@lumaro/client";
import { useQueryClient } from "@tanstack/react-query";
import { UnavailableView } from "../UnavailableView";
import { loadSlides, type SlideDeck } from "./slides";

/** A slide deck, one slide at a time, with a presenter mode that fills the screen. */
export default function PptxView({ file }: { file: FileRecord }) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const frame = useRef<HTMLDivElement | null>(null);
  const stage = useRef<HTMLDivElement | null>(null);
  const [state, setState] = useState<"loading" | "failed" | "ready">("loading");
  const [attempt, setAttempt] = useState(0);
  const [previewer, setPreviewer] = useState<SlideDeck | null>(null);
  const [index, setIndex] = useState(0);
  const [presenting, setPresenting] = useState(false);

  useEffect(() => {
    const container = stage.current;
    if (container === null) return;
    let current = true;
    setState("loading");
    const width = Math.max(Math.floor(container.getBoundingClientRect().width), 320);
    fileBytes(api, queryClient, file)
      .then((bytes) => loadSlides(container, width, bytes))
      .then(
        (loaded) => {
          if (!current) return loaded.destroy();
          loaded.renderSingleSlide(0);
          setIndex(0);
          setPreviewer(loaded);
          setState("ready");
        },
        () => current && setState("failed"),
      );
    return () => {
      current = false;
      container.replaceChildren();
    };
  }, [api, queryClient, file, attempt]);

  const count = previewer?.slideCount ?? 0;
  const go = (next: number) => {
    if (!previewer || next < 0 || next >= count) return;
    previewer.renderSingleSlide(next);
    setIndex(next);
  };
  // Arrow and page keys move through the slides while focus is within the deck.
  useEffect(() => {
    const element = frame.current;
    if (element === null) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "ArrowRight" || event.key === "PageDown") go(index + 1);
      else if (event.key === "ArrowLeft" || event.key === "PageUp") go(index - 1);
      else return;
      event.preventDefault();
    };
    element.addEventListener("keydown", onKeyDown);
    return () => element.removeEventListener("keydown", onKeyDown);
  });
  useEffect(() => {
    const onChange = () => setPresenting(document.fullscreenElement === frame.current);
    document.addEventListener("fullscreenchange", onChange);
    return () => document.removeEventListener("fullscreenchange", onChange);
  }, []);
  const togglePresenting = () => {
    if (document.fullscreenElement) void document.exitFullscreen();
    else void frame.current?.requestFullscreen?.();
  };

  if (state === "failed") {
    return <UnavailableView file={file} title={t("viewer.slides.failed")} onRetry={() => setAttempt((n) => n + 1)} />;
  }
  return (
    <div
      ref={frame}
      className={`flex flex-col gap-2 outline-none ${presenting ? "justify-center bg-black" : ""}`}
      data-testid="presentation-view"
    >
      {state === "loading" && <CenteredSpinner label={t("viewer.loading")} />}
      <div ref={stage} className="w-full overflow-hidden [&_.pptx-preview-wrapper]:max-w-full" />
      {state === "ready" && (
        <div className="flex items-center justify-center gap-2 text-[12px]">
          <button
            type="button"
            className={ICON_BUTTON_CLASS}
            aria-label={t("viewer.slides.previous")}
            disabled={index === 0}
            onClick={() => go(index - 1)}
          >
            <ChevronLeft size={16} aria-hidden="true" />
          </button>
          <span data-testid="slide-position">{t("viewer.slides.position", { index: index + 1, count })}</span>
          <button
            type="button"
            className={ICON_BUTTON_CLASS}
            aria-label={t("viewer.slides.next")}
            disabled={index >= count - 1}
            onClick={() => go(index + 1)}
          >
            <ChevronRight size={16} aria-hidden="true" />
          </button>
          <button
            type="button"
            className={ICON_BUTTON_CLASS}
            aria-label={presenting ? t("viewer.slides.exitPresent") : t("viewer.slides.present")}
            title={presenting ? t("viewer.slides.exitPresent") : t("viewer.slides.present")}
            onClick={togglePresenting}
          >
            {presenting ? <Minimize2 size={15} aria-hidden="true" /> : <Maximize2 size={15} aria-hidden="true" />}
          </button>
        </div>
      )}
    </div>
  );
}
