import { invoke } from "../native";

const INTERACTIVE =
  'button, a, input, select, textarea, summary, [contenteditable=""], [contenteditable="true"], ' +
  '[role="button"], [role="menuitem"], [role="tab"], [role="switch"], [role="slider"], [role="separator"], ' +
  "[data-no-drag]";
export const DRAG_REGION_ATTRIBUTE = "data-shell-drag-region";

function inDragRegion(target: Element): boolean {
  if (target.closest(`[${DRAG_REGION_ATTRIBUTE}]`)) return true;
  for (let node: Element | null = target; node; node = node.parentElement) {
    if (getComputedStyle(node).getPropertyValue("--shell-app-region").trim() === "drag") return true;
  }
  return false;
}

/**
 * Moves or zooms the window from the page's own toolbar: the window has no
 * drawn title bar. A primary-button press on a drag region starts a drag; a
 * double click toggles maximize.
 */
type Send = (command: string, args: Record<string, unknown>) => Promise<unknown>;

export function handleWindowGesture(event: MouseEvent, send: Send = invoke): void {
  if (event.button !== 0 || !(event.target instanceof Element)) return;
  if (event.target.closest(INTERACTIVE) || !inDragRegion(event.target)) return;
  event.preventDefault();
  const action = event.detail >= 2 ? "toggleMaximize" : "startDragging";
  send("window_action", { action }).catch((error: unknown) => console.error("Window gesture failed.", error));
}

/** Listens for window gestures on the document; returns the function that stops it. */
export function installWindowGestures(target: Document = document): () => void {
  const listener = (event: MouseEvent) => handleWindowGesture(event);
  target.addEventListener("mousedown", listener);
  return () => target.removeEventListener("mousedown", listener);
}
