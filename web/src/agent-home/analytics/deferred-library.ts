/**
 * The analytics library, loaded only when it is needed: once the user has opted in, and not before the
 * first screen is up. Until then its operations wait in order; without an opt-in it is never loaded.
 */
import type { AnalyticsLibrary } from "./library";

type Operation = (library: AnalyticsLibrary) => void;

/** Runs `start` once the page has loaded (the first screen is up by then). */
export function afterPageLoad(start: () => void): void {
  if (document.readyState === "complete") {
    setTimeout(start, 0);
    return;
  }
  window.addEventListener("load", () => setTimeout(start, 0), { once: true });
}

export function deferredLibrary(
  load: () => Promise<AnalyticsLibrary>,
  schedule: (start: () => void) => void = afterPageLoad,
): AnalyticsLibrary {
  let library: AnalyticsLibrary | null = null;
  let state: "waiting" | "loading" | "loaded" | "failed" = "waiting";
  let queue: Operation[] = [];

  const run = (operation: Operation) => {
    if (library !== null) operation(library);
    else if (state !== "failed") queue.push(operation);
  };
  const loaded = (loadedLibrary: AnalyticsLibrary) => {
    library = loadedLibrary;
    state = "loaded";
    const waiting = queue;
    queue = [];
    for (const operation of waiting) {
      try {
        operation(loadedLibrary);
      } catch {
        // One failed operation must not keep the later ones from the library.
      }
    }
  };
  const start = () => {
    if (state !== "waiting") return;
    state = "loading";
    schedule(() => {
      load().then(loaded, () => {
        state = "failed";
        queue = [];
      });
    });
  };

  return {
    init: (token, config) =>
      run((loadedLibrary) => {
        loadedLibrary.init(token, config);
        // A user identified in an earlier run is forgotten at start, as the client does for a library
        // it starts itself; the client could not ask while the library was not loaded.
        if (loadedLibrary.isIdentified()) loadedLibrary.reset();
      }),
    register: (properties) => run((loadedLibrary) => loadedLibrary.register(properties)),
    optIn: () => {
      run((loadedLibrary) => loadedLibrary.optIn());
      start();
    },
    optOut: () => run((loadedLibrary) => loadedLibrary.optOut()),
    reset: () => run((loadedLibrary) => loadedLibrary.reset()),
    identify: (userId) => run((loadedLibrary) => loadedLibrary.identify(userId)),
    isIdentified: () => library?.isIdentified() ?? false,
    capture: (event, properties) => run((loadedLibrary) => loadedLibrary.capture(event, properties)),
    captureException: (error) => run((loadedLibrary) => loadedLibrary.captureException(error)),
  };
}
