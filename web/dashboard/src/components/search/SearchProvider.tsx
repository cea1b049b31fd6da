import { createContext, useContext, useEffect, useMemo, useState, type ReactNode } from "react";

export interface SearchDialogState {
  readonly open: boolean;
  setOpen(open: boolean): void;
}

const SearchContext = createContext<SearchDialogState | null>(null);

/** Ctrl+K (or Cmd+K) toggles the search dialog wherever the focus is. */
export function isSearchShortcut(event: KeyboardEvent): boolean {
  return (
    !event.defaultPrevented && (event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === "k"
  );
}

/** The open state of the window's one search dialog. */
export function SearchProvider({ children }: { children?: ReactNode }) {
  const [open, setOpen] = useState(false);
  useEffect(() => {
    const keydown = (event: KeyboardEvent) => {
      if (!isSearchShortcut(event)) return;
      event.preventDefault();
      setOpen((value) => !value);
    };
    window.addEventListener("keydown", keydown);
    return () => window.removeEventListener("keydown", keydown);
  }, []);
  const value = useMemo(() => ({ open, setOpen }), [open]);
  return <SearchContext.Provider value={value}>{children}</SearchContext.Provider>;
}

export function useSearchDialog(): SearchDialogState {
  const state = useContext(SearchContext);
  if (state === null) throw new Error("useSearchDialog must be used inside SearchProvider.");
  return state;
}
