/**
 * In-app navigation over the window's history. The route lives in the URL's
 * fragment ("#/chat/abc?panel=activity"); every history entry the application
 * writes carries a marker naming its chain, its index in the chain and its
 * route, and the session storage keeps each chain's last index. Back and
 * forward never step outside the application's own chain.
 */

export const NAVIGATION_MARKER_PREFIX = "lumaro-navigation:";
export const HOME_ROUTE = "/home";
export const RELATIVE_ROUTE_REQUIRED = "Application navigation requires a relative route.";
/** The window event by which any code asks the navigation to open a route (the detail). */
export const NAVIGATE_EVENT = "lumaro-navigate";

const MARKER = /^lumaro-navigation:([0-9a-fA-F-]+):(\d+):(.*)$/s;

export interface NavigationPosition {
  readonly chain: string;
  readonly index: number;
  readonly last: number;
  /** The route (path and query) of the current entry. */
  readonly route: string;
}

export interface NavigateOptions {
  /** False keeps the screen's scroll position. */
  readonly scroll?: boolean;
}

/** The parts of the window the navigation works on. */
export interface NavigationWindow {
  readonly location: { readonly hash: string };
  readonly history: Pick<History, "state" | "pushState" | "replaceState" | "back" | "forward">;
  readonly sessionStorage: Pick<Storage, "getItem" | "setItem">;
  readonly crypto: { randomUUID(): string };
}

export function isRelativeRoute(href: string): boolean {
  return href.startsWith("/") && !href.startsWith("//");
}

/** The route held by a fragment: the fragment without "#" when it is a relative route, else the home route. */
export function routeOfFragment(hash: string): string {
  const fragment = hash.startsWith("#") ? hash.slice(1) : hash;
  return isRelativeRoute(fragment) ? fragment : HOME_ROUTE;
}

export function splitRoute(route: string): { pathname: string; search: string } {
  const mark = route.indexOf("?");
  return mark < 0 ? { pathname: route, search: "" } : { pathname: route.slice(0, mark), search: route.slice(mark) };
}

export function navigationMarker(chain: string, index: number, route: string): string {
  return `${NAVIGATION_MARKER_PREFIX}${chain}:${index}:${encodeURIComponent(route)}`;
}

function storageKey(chain: string): string {
  return NAVIGATION_MARKER_PREFIX + chain;
}

function readLastIndex(win: NavigationWindow, chain: string): number | null {
  let stored: string | null;
  try {
    stored = win.sessionStorage.getItem(storageKey(chain));
  } catch {
    return null;
  }
  if (stored === null || !/^\d+$/.test(stored)) return null;
  const last = Number(stored);
  return Number.isSafeInteger(last) ? last : null;
}

function writeLastIndex(win: NavigationWindow, chain: string, last: number): void {
  try {
    win.sessionStorage.setItem(storageKey(chain), String(last));
  } catch {
    // Without session storage the chain ends with this page; back and forward then stay within what is known.
  }
}

function markEntry(win: NavigationWindow, chain: string, index: number, route: string): void {
  win.history.replaceState(navigationMarker(chain, index, route), "");
}

/**
 * Where the window stands in its chain. An entry whose marker names another
 * route than its fragment becomes the next position of the same chain; an
 * entry without a valid marker (or whose chain is unknown) starts a new chain.
 */
export function readPosition(win: NavigationWindow): NavigationPosition {
  const route = routeOfFragment(win.location.hash);
  const state: unknown = win.history.state;
  const match = typeof state === "string" ? MARKER.exec(state) : null;
  if (match) {
    const chain = match[1]!;
    const index = Number(match[2]);
    const last = readLastIndex(win, chain);
    if (Number.isSafeInteger(index) && last !== null && last >= index) {
      if (match[3] !== encodeURIComponent(route)) {
        const next = index + 1;
        markEntry(win, chain, next, route);
        writeLastIndex(win, chain, next);
        return { chain, index: next, last: next, route };
      }
      return { chain, index, last, route };
    }
  }
  const chain = win.crypto.randomUUID();
  markEntry(win, chain, 0, route);
  writeLastIndex(win, chain, 0);
  return { chain, index: 0, last: 0, route };
}

function routeOfHref(href: string): string {
  if (!isRelativeRoute(href)) throw new Error(RELATIVE_ROUTE_REQUIRED);
  const mark = href.indexOf("#");
  return mark < 0 ? href : href.slice(0, mark);
}

export interface NavigationController {
  getPosition(): NavigationPosition;
  /** Whether the last change asked the screen to return to its top. */
  scrollRequested(): boolean;
  subscribe(listener: () => void): () => void;
  push(href: string, options?: NavigateOptions): void;
  replace(href: string, options?: NavigateOptions): void;
  back(): void;
  forward(): void;
  /** Reads the position again after the browser moved (hashchange, popstate). */
  sync(): void;
}

export function createNavigationController(win: NavigationWindow): NavigationController {
  let position = readPosition(win);
  let scroll = false;
  const listeners = new Set<() => void>();
  const publish = (next: NavigationPosition, scrollTop: boolean) => {
    position = next;
    scroll = scrollTop;
    for (const listener of [...listeners]) listener();
  };
  const write = (href: string, options: NavigateOptions, replace: boolean) => {
    const route = routeOfHref(href);
    const { chain } = position;
    const index = replace ? position.index : position.index + 1;
    const last = replace ? position.last : index;
    const marker = navigationMarker(chain, index, route);
    if (replace) win.history.replaceState(marker, "", `#${route}`);
    else win.history.pushState(marker, "", `#${route}`);
    writeLastIndex(win, chain, last);
    publish({ chain, index, last, route }, options.scroll !== false);
  };
  return {
    getPosition: () => position,
    scrollRequested: () => scroll,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    push: (href, options = {}) => write(href, options, false),
    replace: (href, options = {}) => write(href, options, true),
    back() {
      if (position.index > 0) win.history.back();
    },
    forward() {
      if (position.index < position.last) win.history.forward();
    },
    sync() {
      const next = readPosition(win);
      const same =
        next.chain === position.chain &&
        next.index === position.index &&
        next.last === position.last &&
        next.route === position.route;
      if (!same) publish(next, false);
    },
  };
}

/** Ctrl+[ and Ctrl+] (the command key of this platform) with no other modifier, not handled before. */
export function historyShortcut(event: KeyboardEvent): "back" | "forward" | null {
  if (event.defaultPrevented || !event.ctrlKey || event.altKey || event.shiftKey || event.metaKey) return null;
  if (event.key === "[") return "back";
  if (event.key === "]") return "forward";
  return null;
}
