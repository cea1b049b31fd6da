import type { ToolBounds } from "../../application/runtime";

export interface Edges {
  readonly left: number;
  readonly top: number;
  readonly right: number;
  readonly bottom: number;
}

/**
 * The app's own layers that must not lie under a tool surface. A fixed layer
 * with none of these roles, such as the cookie-choice notice, carries
 * `data-overlay`.
 */
export const OVERLAY_SELECTOR =
  '[role="dialog"],[role="alertdialog"],[role="menu"],[role="listbox"],[data-sonner-toast],[data-popup],[data-overlay]';

function intersect(a: Edges, b: Edges): Edges {
  return {
    left: Math.max(a.left, b.left),
    top: Math.max(a.top, b.top),
    right: Math.min(a.right, b.right),
    bottom: Math.min(a.bottom, b.bottom),
  };
}

function overlaps(a: Edges, b: Edges): boolean {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

/**
 * The rectangle a surface takes: its placeholder clipped to the viewport and
 * to the area its scrolling container shows; empty (at its corner) while one
 * of the app's overlays covers any of it, so the overlay stays on top.
 */
export function surfaceBounds(placeholder: Edges, clips: readonly Edges[], overlays: readonly Edges[]): ToolBounds {
  const shown = clips.reduce(intersect, placeholder);
  const x = Math.max(0, shown.left);
  const y = Math.max(0, shown.top);
  const width = Math.max(0, shown.right - x);
  const height = Math.max(0, shown.bottom - y);
  if (width === 0 || height === 0) return { x, y, width, height };
  const area = { left: x, top: y, right: x + width, bottom: y + height };
  return overlays.some((overlay) => overlaps(area, overlay)) ? { x, y, width: 0, height: 0 } : { x, y, width, height };
}

function scrollingAncestor(element: HTMLElement): HTMLElement | null {
  for (let parent = element.parentElement; parent !== null; parent = parent.parentElement) {
    const { overflowY, overflowX } = getComputedStyle(parent);
    if (/(auto|scroll|hidden)/.test(overflowY + overflowX)) return parent;
  }
  return null;
}

/** The bounds of a placeholder as the page lays it out now. */
export function measureSurface(placeholder: HTMLElement): ToolBounds {
  const view = placeholder.ownerDocument.defaultView!;
  const viewport = { left: 0, top: 0, right: view.innerWidth, bottom: view.innerHeight };
  const container = scrollingAncestor(placeholder);
  const clips = container === null ? [viewport] : [viewport, container.getBoundingClientRect()];
  const overlays = [...placeholder.ownerDocument.querySelectorAll(OVERLAY_SELECTOR)]
    .filter((element) => !element.contains(placeholder))
    .map((element) => element.getBoundingClientRect());
  return surfaceBounds(placeholder.getBoundingClientRect(), clips, overlays);
}
