import type { ToolStateRequest, ToolStateResponse } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import { useEffect, useRef, useState } from "react";
import { useApplicationRuntime } from "../../application/runtime";
import { measureSurface } from "../../lib/tools/surface-bounds";
import { SurfacePlacement } from "../../lib/tools/surface-placement";

export interface NativeToolSurfaceProps {
  title: string;
  document: string;
  bridgeChannel?: string;
  onStateRequest?: (request: ToolStateRequest) => Promise<ToolStateResponse>;
}

/** Everything that can move the placeholder or cover it asks for a measurement. */
function watchLayout(element: HTMLElement, schedule: () => void): () => void {
  const view = element.ownerDocument.defaultView!;
  const resize = typeof ResizeObserver === "function" ? new ResizeObserver(schedule) : null;
  resize?.observe(element);
  const covers = new MutationObserver(schedule);
  covers.observe(element.ownerDocument.body, {
    childList: true,
    subtree: true,
    attributeFilter: ["role", "data-open"],
  });
  view.addEventListener("resize", schedule);
  const captured = ["scroll", "transitionend", "animationend"] as const;
  for (const type of captured) view.addEventListener(type, schedule, true);
  return () => {
    resize?.disconnect();
    covers.disconnect();
    view.removeEventListener("resize", schedule);
    for (const type of captured) view.removeEventListener(type, schedule, true);
  };
}

/**
 * A white placeholder with the shell's tool surface laid over it, kept in
 * place as the page scrolls and resizes, and taken away with it. The app's
 * dialogs, menus and notices are never covered: while one overlaps, the
 * surface is given no room.
 */
export function NativeToolSurface({ title, document, bridgeChannel, onStateRequest }: NativeToolSurfaceProps) {
  const runtime = useApplicationRuntime();
  const placeholder = useRef<HTMLDivElement>(null);
  const [failed, setFailed] = useState(false);
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    const element = placeholder.current;
    if (element === null || failed) return;
    const view = element.ownerDocument.defaultView!;
    const placement = new SurfacePlacement(
      {
        mount: (doc, bounds, handler, channel, onEscape) =>
          runtime.mountInteractiveTool(doc, bounds, handler, channel, onEscape),
        update: (label, bounds) => runtime.updateInteractiveTool(label, bounds),
        unmount: (label) => runtime.unmountInteractiveTool(label),
      },
      () => measureSurface(element),
      { request: (run) => view.requestAnimationFrame(run), cancel: (handle) => view.cancelAnimationFrame(handle) },
      () => setFailed(true),
    );
    // An Escape the tool left unhandled does here what it does anywhere in the page.
    const escape = () =>
      element.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true }));
    void placement.start(document, onStateRequest, bridgeChannel, escape);
    const stopWatching = watchLayout(element, placement.schedule);
    return () => {
      stopWatching();
      placement.stop();
    };
  }, [runtime, document, bridgeChannel, onStateRequest, failed, attempt]);

  if (failed) {
    return (
      <div className="flex h-full flex-col items-center justify-center gap-3 p-6 text-center" role="alert">
        <p className="m-0 text-[14px]">{t("tool.surface.openFailed")}</p>
        <button
          type="button"
          className={SECONDARY_BUTTON_CLASS}
          onClick={() => {
            setFailed(false);
            setAttempt(attempt + 1);
          }}
        >
          {t("common.tryAgain")}
        </button>
      </div>
    );
  }
  return (
    <div
      ref={placeholder}
      className="h-full min-h-[240px] w-full bg-white"
      role="region"
      aria-label={title}
      data-testid="tool-surface"
    />
  );
}
