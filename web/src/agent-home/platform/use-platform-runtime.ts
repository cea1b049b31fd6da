import { useEffect, useSyncExternalStore } from "react";
import type { PlatformRuntime, PlatformSnapshot } from "./platform-runtime";

/** The runtime's snapshot; starts the platform on first use and paces token refresh with window focus. */
export function usePlatformRuntimeOf(
  runtime: Pick<PlatformRuntime, "ensureStarted" | "setActive" | "subscribe" | "getSnapshot">,
): PlatformSnapshot {
  useEffect(() => {
    runtime.ensureStarted();
    const focus = () => runtime.setActive(true);
    const blur = () => runtime.setActive(false);
    window.addEventListener("focus", focus);
    window.addEventListener("blur", blur);
    return () => {
      window.removeEventListener("focus", focus);
      window.removeEventListener("blur", blur);
    };
  }, [runtime]);
  return useSyncExternalStore(runtime.subscribe, runtime.getSnapshot);
}
