import { useCallback, useEffect, useState } from "react";
import {
  LAYOUT_CHANGE_EVENT,
  LAYOUT_STORAGE_KEY,
  readLayout,
  type LibraryLayout,
} from "../../lib/files/library-filters";

function storage(): Storage | undefined {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
}

/** The grid or list choice, kept on the device and shared by every Library view of every window. */
export function useLibraryLayout(): [LibraryLayout, (layout: LibraryLayout) => void] {
  const [layout, setLayout] = useState<LibraryLayout>(() => readLayout(storage()));
  useEffect(() => {
    const reread = () => setLayout(readLayout(storage()));
    const onStorage = (event: StorageEvent) => event.key === LAYOUT_STORAGE_KEY && reread();
    window.addEventListener(LAYOUT_CHANGE_EVENT, reread);
    window.addEventListener("storage", onStorage);
    return () => {
      window.removeEventListener(LAYOUT_CHANGE_EVENT, reread);
      window.removeEventListener("storage", onStorage);
    };
  }, []);
  const choose = useCallback((next: LibraryLayout) => {
    try {
      storage()?.setItem(LAYOUT_STORAGE_KEY, next);
    } catch {
      // A device that cannot store the choice keeps it for this view only.
    }
    setLayout(next);
    window.dispatchEvent(new Event(LAYOUT_CHANGE_EVENT));
  }, []);
  return [layout, choose];
}
