import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useLayoutEffect,
  useMemo,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { AppearanceGate } from "./AppearanceGate";
import { paintAppearance } from "./paint";
import { nativePorts } from "./ports";
import {
  AppearanceError,
  DesktopAppearance,
  initialAppearanceSnapshot,
  savedPreference,
  type Appearance,
  type AppearancePorts,
  type AppearancePreference,
  type AppearanceSnapshot,
} from "./store";

export interface DesktopAppearanceValue {
  readonly appearance: Appearance;
  readonly preference: AppearancePreference;
  setPreference(preference: AppearancePreference): Promise<void>;
  /** Sets the explicit opposite of the appearance shown. */
  toggle(): Promise<void>;
}

const AppearanceContext = createContext<DesktopAppearanceValue | null>(null);

const noSubscription = () => () => undefined;

function defaultTargets(): HTMLElement[] {
  const root = document.getElementById("root");
  return root ? [document.documentElement, root] : [document.documentElement];
}

export interface DesktopAppearanceProviderProps {
  readonly children?: ReactNode;
  /** Defaults to local storage and the shell; must keep its identity across renders. */
  readonly ports?: AppearancePorts;
  /** The elements that carry the colours: the document root and the application's outer element. */
  readonly paintTargets?: () => Iterable<HTMLElement>;
}

/**
 * Owns the window's appearance store while mounted, paints the page in the
 * effective appearance and shows the gate instead of the application until
 * the appearance is ready.
 */
export function DesktopAppearanceProvider({
  children,
  ports,
  paintTargets = defaultTargets,
}: DesktopAppearanceProviderProps) {
  const [store, setStore] = useState<DesktopAppearance | null>(null);
  const [fallback] = useState(() => initialAppearanceSnapshot(savedPreference(ports ?? nativePorts())));

  useEffect(() => {
    const created = new DesktopAppearance(ports ?? nativePorts());
    setStore(created);
    void created.initialize();
    return () => created.dispose();
  }, [ports]);

  const snapshot: AppearanceSnapshot = useSyncExternalStore(
    store?.subscribe ?? noSubscription,
    store?.getSnapshot ?? (() => fallback),
  );

  useLayoutEffect(() => {
    paintAppearance(snapshot.appearance, paintTargets());
  }, [snapshot.appearance, paintTargets]);

  const setPreference = useCallback(
    (preference: AppearancePreference) =>
      store
        ? store.setPreference(preference)
        : Promise.reject(new AppearanceError("desktop.appearance.notReady", "Appearance is not ready.")),
    [store],
  );

  const value = useMemo<DesktopAppearanceValue>(
    () => ({
      appearance: snapshot.appearance,
      preference: snapshot.preference,
      setPreference,
      toggle: () => setPreference(snapshot.appearance === "dark" ? "light" : "dark"),
    }),
    [snapshot.appearance, snapshot.preference, setPreference],
  );

  if (snapshot.phase !== "ready") {
    return <AppearanceGate snapshot={snapshot} onRetry={() => void store?.retry()} />;
  }
  return <AppearanceContext.Provider value={value}>{children}</AppearanceContext.Provider>;
}

export function useDesktopAppearance(): DesktopAppearanceValue {
  const value = useContext(AppearanceContext);
  if (!value) throw new Error("Desktop appearance provider is required.");
  return value;
}
