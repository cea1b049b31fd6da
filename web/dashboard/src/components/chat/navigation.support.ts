/** Test support: a navigation that records where the app was sent, for components that navigate. */
import { vi } from "vitest";
import type { ApplicationNavigation } from "../../application/use-navigation";

export function stubNavigation(search = "", pathname = "/home") {
  return {
    pathname,
    searchParams: new URLSearchParams(search),
    canGoBack: false,
    canGoForward: false,
    scrollToTop: false,
    push: vi.fn(),
    replace: vi.fn(),
    back: vi.fn(),
    forward: vi.fn(),
    refresh: vi.fn(),
  } satisfies ApplicationNavigation;
}
