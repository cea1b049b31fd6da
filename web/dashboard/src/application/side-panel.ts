/** Rules of the side panel beside every screen. */
import type { Attachment } from "@lumaro/client";

export const PANEL_TABS = ["activity", "approvals", "about"] as const;
export type PanelTab = (typeof PANEL_TABS)[number];

/** An item the panel can show instead of a status tab. */
export type PanelItem =
  | {
      readonly kind: "file";
      readonly id: string;
      readonly title?: string;
      readonly actionCard?: boolean;
      /** The platform's record of the file, which tells the panel how to show it. */
      readonly file?: Attachment;
    }
  | { readonly kind: "goal"; readonly id: string }
  | { readonly kind: "helper"; readonly id: string };

export const DEFAULT_PANEL_SHARE = 0.45;
export const MIN_PANEL_SHARE = 0.3;
export const MAX_PANEL_SHARE = 0.7;
export const MIN_PANEL_WIDTH = 320;
/** Below this workspace width the panel is a bottom sheet instead of a column. */
export const SHEET_BELOW_WIDTH = 760;
export const PANEL_KEY_STEP = 0.05;

export function isPanelTab(value: string | null): value is PanelTab {
  return value !== null && (PANEL_TABS as readonly string[]).includes(value);
}

/** The status tab the query names, if any. */
export function statusTabOf(params: URLSearchParams): PanelTab | null {
  const panel = params.get("panel");
  return isPanelTab(panel) ? panel : null;
}

function withQuery(pathname: string, params: URLSearchParams): string {
  const query = params.toString();
  return query === "" ? pathname : `${pathname}?${query}`;
}

/**
 * The route that opens a status tab: "run" stays only for the activity tab
 * with a run, "approval" only for the approvals tab.
 */
export function routeWithTab(
  pathname: string,
  params: URLSearchParams,
  tab: PanelTab,
  selection: { readonly run?: string; readonly approval?: string } = {},
): string {
  const next = new URLSearchParams(params);
  next.set("panel", tab);
  if (tab !== "activity") next.delete("run");
  else if (selection.run !== undefined) next.set("run", selection.run);
  if (tab !== "approvals") next.delete("approval");
  else if (selection.approval !== undefined) next.set("approval", selection.approval);
  return withQuery(pathname, next);
}

/** The route without any of the panel's parameters. */
export function routeWithoutPanel(pathname: string, params: URLSearchParams): string {
  const next = new URLSearchParams(params);
  for (const name of ["panel", "run", "approval"]) next.delete(name);
  return withQuery(pathname, next);
}

/** The share of the workspace the panel may take at this width. */
export function clampPanelShare(share: number, workspaceWidth: number): number {
  const minimum = Math.max(MIN_PANEL_SHARE, workspaceWidth > 0 ? MIN_PANEL_WIDTH / workspaceWidth : MIN_PANEL_SHARE);
  return Math.min(MAX_PANEL_SHARE, Math.max(minimum, share));
}

export function isSheetLayout(workspaceWidth: number): boolean {
  return workspaceWidth < SHEET_BELOW_WIDTH;
}

/** The share after an arrow key on the separator: left widens the panel, right narrows it. */
export function shareAfterKey(share: number, key: string, workspaceWidth: number): number | null {
  if (key === "ArrowLeft") return clampPanelShare(share + PANEL_KEY_STEP, workspaceWidth);
  if (key === "ArrowRight") return clampPanelShare(share - PANEL_KEY_STEP, workspaceWidth);
  return null;
}

/** The share at a pointer position over a workspace whose right edge the panel sits at. */
export function shareAtPointer(clientX: number, workspace: { left: number; width: number }): number {
  if (workspace.width <= 0) return DEFAULT_PANEL_SHARE;
  return clampPanelShare((workspace.left + workspace.width - clientX) / workspace.width, workspace.width);
}
