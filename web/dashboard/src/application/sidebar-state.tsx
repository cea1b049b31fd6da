import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";

/** Windows at most this wide keep the sidebar closed unless the user opens it. */
export const NARROW_WINDOW_MAX_WIDTH = 767;

export interface SidebarState {
  readonly open: boolean;
  readonly narrow: boolean;
  setOpen(open: boolean): void;
  toggle(): void;
}

const SidebarContext = createContext<SidebarState | null>(null);

const isNarrow = (win: Window) => win.innerWidth <= NARROW_WINDOW_MAX_WIDTH;

/** Ctrl+B with no other modifier, not handled before. */
function isSidebarShortcut(event: KeyboardEvent): boolean {
  return (
    !event.defaultPrevented &&
    event.ctrlKey &&
    !event.altKey &&
    !event.shiftKey &&
    !event.metaKey &&
    event.key.toLowerCase() === "b"
  );
}

/**
 * The sidebar's open state. A narrow window closes it on entering that width
 * and on every change of path while narrow; widening the window reopens it.
 */
export function SidebarProvider({
  pathname,
  children,
  win = window,
}: {
  pathname: string;
  children?: ReactNode;
  win?: Window;
}) {
  const [narrow, setNarrow] = useState(() => isNarrow(win));
  const [open, setOpen] = useState(() => !isNarrow(win));
  const narrowRef = useRef(narrow);

  useEffect(() => {
    const resize = () => {
      const next = isNarrow(win);
      if (next === narrowRef.current) return;
      narrowRef.current = next;
      setNarrow(next);
      setOpen(!next);
    };
    const keydown = (event: KeyboardEvent) => {
      if (!isSidebarShortcut(event)) return;
      event.preventDefault();
      setOpen((value) => !value);
    };
    win.addEventListener("resize", resize);
    win.addEventListener("keydown", keydown);
    resize();
    return () => {
      win.removeEventListener("resize", resize);
      win.removeEventListener("keydown", keydown);
    };
  }, [win]);

  useEffect(() => {
    if (narrowRef.current) setOpen(false);
  }, [pathname]);

  const toggle = useCallback(() => setOpen((value) => !value), []);
  const value = useMemo(() => ({ open, narrow, setOpen, toggle }), [open, narrow, toggle]);
  return <SidebarContext.Provider value={value}>{children}</SidebarContext.Provider>;
}

export function useSidebar(): SidebarState {
  const state = useContext(SidebarContext);
  if (state === null) throw new Error("useSidebar must be used inside SidebarProvider.");
  return state;
}
