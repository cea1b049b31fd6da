import { X } from "lucide-react";
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type PointerEvent as ReactPointerEvent,
  type ReactNode,
} from "react";
import { t } from "@lumaro/localization";
import { ICON_BUTTON_CLASS } from "@lumaro/ui";
import { AboutPanel } from "../components/about/AboutPanel";
import { ActivityPanel } from "../components/activity/ActivityPanel";
import { ApprovalsPanel } from "../components/approvals/ApprovalsPanel";
import { DocumentPanel } from "../components/files/DocumentPanel";
import { GoalPanel } from "../components/goals/GoalPanel";
import { useAgentName } from "../hooks/platform";
import type { FileSaveStatus } from "../hooks/useToolState";
import { aboutTitle } from "./page-title";
import { usePanelLeaveGuard } from "./panel-leave-guard";
import {
  DEFAULT_PANEL_SHARE,
  MAX_PANEL_SHARE,
  clampPanelShare,
  isSheetLayout,
  routeWithTab,
  routeWithoutPanel,
  shareAfterKey,
  shareAtPointer,
  statusTabOf,
  type PanelItem,
  type PanelTab,
} from "./side-panel";
import { useRouter } from "./use-navigation";

const CONTENT_CLASS = "px-5 pt-0 pb-5";
/** On narrow windows the panel lies over the screen as a sheet. */
const SHEET_CLASS =
  "absolute inset-0 z-15 rounded-t-panel border-t border-border shadow-[0_-12px_32px_rgb(0_0_0/0.16)]";

export interface SidePanelControl {
  /** The status tab shown (from the query), which wins over an item. */
  readonly tab: PanelTab | null;
  readonly item: PanelItem | null;
  openTab(tab: PanelTab, selection?: { run?: string; approval?: string }): void;
  showItem(item: PanelItem): void;
  close(): void;
  /** Reports whether the content shown holds changes; replacing or closing it then asks first. */
  setFileSaveStatus(status: FileSaveStatus): void;
}

const SidePanelContext = createContext<SidePanelControl | null>(null);

export function useSidePanel(): SidePanelControl {
  const control = useContext(SidePanelContext);
  if (control === null) throw new Error("useSidePanel must be used inside SidePanelWorkspace.");
  return control;
}

/** The width of an element, followed as it changes. */
function useElementWidth(element: HTMLElement | null): number {
  const [width, setWidth] = useState(0);
  useLayoutEffect(() => {
    if (element === null) return;
    const measure = () => setWidth(element.getBoundingClientRect().width);
    measure();
    if (typeof ResizeObserver === "function") {
      const observer = new ResizeObserver(measure);
      observer.observe(element);
      return () => observer.disconnect();
    }
    window.addEventListener("resize", measure);
    return () => window.removeEventListener("resize", measure);
  }, [element]);
  return width;
}

const TAB_TESTIDS: Record<PanelTab, string> = {
  activity: "side-panel-activity",
  approvals: "side-panel-approvals",
  about: "side-panel-about",
};

function PanelContent({ tab, item }: { tab: PanelTab | null; item: PanelItem | null }) {
  const agentName = useAgentName();
  if (tab !== null) {
    const title =
      tab === "about"
        ? aboutTitle(agentName)
        : t(tab === "activity" ? "web.pageTitle.activity" : "web.pageTitle.requests");
    return (
      <section className={CONTENT_CLASS} data-testid={TAB_TESTIDS[tab]}>
        <h2 className="m-0 text-[17px] font-semibold">{title}</h2>
        {tab === "approvals" && <ApprovalsPanel />}
        {tab === "activity" && <ActivityPanel />}
        {tab === "about" && <AboutPanel />}
      </section>
    );
  }
  if (item === null) return null;
  return (
    // An item fills the panel's height at least, so that a viewer (a tool's surface) can take what is left.
    <section
      className={`${CONTENT_CLASS} flex flex-[1_0_auto] flex-col`}
      data-testid={`side-panel-${item.kind}`}
      data-item={item.id}
    >
      {item.kind === "file" && (
        <DocumentPanel fileId={item.id} title={item.title} actionCard={item.actionCard} file={item.file} />
      )}
      {item.kind === "goal" && <GoalPanel goalId={item.id} />}
    </section>
  );
}

/** `value`, or the value it had when `frozen` last became true, for as long as it stays true. */
function useFrozenWhile<T>(frozen: boolean, value: T): T {
  const [kept, setKept] = useState<{ value: T } | null>(null);
  if (frozen && kept === null) setKept({ value });
  if (!frozen && kept !== null) setKept(null);
  return frozen && kept !== null ? kept.value : value;
}

function dialogOpen(): boolean {
  return document.querySelector('[role="dialog"], [role="alertdialog"]') !== null;
}

/**
 * The second column beside every screen: a status tab named by the query
 * ("panel" = activity, approvals or about), or a file, goal or helper run.
 * Narrow workspaces get a full-height bottom sheet instead of a column.
 */
export function SidePanelWorkspace({ children }: { children?: ReactNode }) {
  const navigation = useRouter();
  const { pathname, searchParams } = navigation;
  const tab = statusTabOf(searchParams);
  const [item, setItem] = useState<PanelItem | null>(null);
  const [workspace, setWorkspace] = useState<HTMLDivElement | null>(null);
  const width = useElementWidth(workspace);
  const leave = usePanelLeaveGuard();
  const { guard, setFileSaveStatus } = leave;
  const sheet = useFrozenWhile(leave.holding, isSheetLayout(width));
  const [share, setShare] = useState(DEFAULT_PANEL_SHARE);
  const [dragShare, setDragShare] = useState<number | null>(null);
  const frame = useRef<number | null>(null);
  const pending = useRef<number | null>(null);

  const hasPanelQuery = searchParams.has("panel") || searchParams.has("run") || searchParams.has("approval");
  const clearQuery = useCallback(() => {
    if (hasPanelQuery) navigation.replace(routeWithoutPanel(pathname, searchParams), { scroll: false });
  }, [hasPanelQuery, navigation, pathname, searchParams]);

  const control = useMemo<SidePanelControl>(
    () => ({
      tab,
      item: tab === null ? item : null,
      openTab(next, selection) {
        guard(() => {
          setItem(null);
          navigation.replace(routeWithTab(pathname, searchParams, next, selection), { scroll: false });
        });
      },
      showItem(next) {
        if (next.kind === "file" && next.actionCard) return;
        guard(() => {
          setItem(next);
          clearQuery();
        });
      },
      close() {
        guard(() => {
          setItem(null);
          clearQuery();
        });
      },
      setFileSaveStatus,
    }),
    [tab, item, navigation, pathname, searchParams, clearQuery, guard, setFileSaveStatus],
  );

  const open = control.tab !== null || control.item !== null;

  useEffect(() => {
    if (!open || sheet) return;
    const keydown = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented || dialogOpen()) return;
      control.close();
    };
    window.addEventListener("keydown", keydown);
    return () => window.removeEventListener("keydown", keydown);
  }, [open, sheet, control]);

  useEffect(
    () => () => {
      if (frame.current !== null) cancelAnimationFrame(frame.current);
    },
    [],
  );

  const shown = clampPanelShare(dragShare ?? share, width);
  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (event.button !== 0 || workspace === null) return;
    event.preventDefault();
    event.currentTarget.setPointerCapture?.(event.pointerId);
  };
  const onPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (workspace === null || !event.currentTarget.hasPointerCapture?.(event.pointerId)) return;
    const rect = workspace.getBoundingClientRect();
    pending.current = shareAtPointer(event.clientX, { left: rect.left, width: rect.width });
    if (frame.current !== null) return;
    frame.current = requestAnimationFrame(() => {
      frame.current = null;
      if (pending.current !== null) setDragShare(pending.current);
    });
  };
  const onPointerUp = (event: ReactPointerEvent<HTMLDivElement>) => {
    event.currentTarget.releasePointerCapture?.(event.pointerId);
    if (frame.current !== null) cancelAnimationFrame(frame.current);
    frame.current = null;
    const final = pending.current ?? dragShare;
    pending.current = null;
    setDragShare(null);
    if (final !== null) setShare(final);
  };

  const minimumPercent = Math.round(clampPanelShare(0, width) * 100);
  return (
    <SidePanelContext.Provider value={control}>
      <div
        ref={setWorkspace}
        className="relative grid min-h-0 flex-1 grid-cols-[minmax(0,1fr)]"
        style={
          open && !sheet ? { gridTemplateColumns: `minmax(0, 1fr) auto ${Math.round(shown * width)}px` } : undefined
        }
      >
        <div className="flex min-h-0 min-w-0 flex-col">{children}</div>
        {open && !sheet && (
          // eslint-disable-next-line jsx-a11y/no-noninteractive-element-interactions -- a focusable separator is a widget
          <div
            className="w-1.5 cursor-col-resize border-l border-border bg-transparent focus-visible:outline-2 focus-visible:outline-ring"
            role="separator"
            aria-orientation="vertical"
            aria-label={t("sidePanel.resize")}
            aria-valuemin={minimumPercent}
            aria-valuemax={Math.round(MAX_PANEL_SHARE * 100)}
            aria-valuenow={Math.round(shown * 100)}
            tabIndex={0}
            data-testid="side-panel-separator"
            onKeyDown={(event) => {
              const next = shareAfterKey(share, event.key, width);
              if (next === null) return;
              event.preventDefault();
              setShare(next);
            }}
            onPointerDown={onPointerDown}
            onPointerMove={onPointerMove}
            onPointerUp={onPointerUp}
            onPointerCancel={onPointerUp}
          />
        )}
        {open && (
          <aside
            className={`flex min-h-0 min-w-0 flex-col overflow-y-auto bg-card text-card-foreground ${sheet ? SHEET_CLASS : ""}`}
            data-testid="side-panel"
            data-layout={sheet ? "sheet" : "column"}
          >
            <div className="flex justify-end p-2">
              <button
                type="button"
                className={ICON_BUTTON_CLASS}
                aria-label={t("common.close")}
                onClick={control.close}
              >
                <X size={16} aria-hidden="true" />
              </button>
            </div>
            <PanelContent tab={control.tab} item={control.item} />
          </aside>
        )}
        {leave.dialog}
      </div>
    </SidePanelContext.Provider>
  );
}
