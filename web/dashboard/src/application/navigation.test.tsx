import { act, cleanup, fireEvent, render, renderHook, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import {
  NAVIGATE_EVENT,
  RELATIVE_ROUTE_REQUIRED,
  navigationMarker,
  readPosition,
  routeOfFragment,
  type NavigationWindow,
} from "./navigation";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { useState } from "react";
import { ApplicationApiProvider, createApplicationApi } from "@lumaro/client";
import { ChatStreamProvider } from "../components/chat/ChatStreamProvider";
import { RoutedScreen } from "./RoutedScreen";
import { ClientLink, NavigationProvider, useApplicationNavigation, type ApplicationNavigation } from "./use-navigation";

const CHAIN = "0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0";
const chainKey = (chain: string) => `lumaro-navigation:${chain}`;

/** Starts every test on its own entry, as a freshly opened page would be. */
function openPage(hash: string, state: unknown = null) {
  window.history.pushState(state, "", hash === "" ? window.location.pathname : hash);
}

beforeEach(() => {
  window.sessionStorage.clear();
  openPage("#/home");
});
afterEach(cleanup);

const hash = () => window.location.hash;
const markerOf = (state: unknown) => /^lumaro-navigation:([0-9a-f-]+):(\d+):(.*)$/.exec(String(state));

const useNavigationWithoutTitles = () => useApplicationNavigation(() => undefined);

function useNavigation() {
  return renderHook(useNavigationWithoutTitles);
}

/** Waits for the browser's asynchronous history move to reach the navigation. */
async function until(check: () => void) {
  await waitFor(check, { timeout: 2000 });
}

describe("the route held by the fragment", () => {
  it.each([
    ["#/chat/abc?panel=activity", "/chat/abc?panel=activity"],
    ["#/", "/"],
    ["#//evil.example/x", "/home"],
    ["#", "/home"],
    ["", "/home"],
    ["#home", "/home"],
  ])("%j is %j", (fragment, route) => {
    expect(routeOfFragment(fragment)).toBe(route);
  });
});

describe("reading the position", () => {
  const at = (hashValue: string, state: unknown): NavigationWindow => ({
    location: { hash: hashValue },
    history: { state, pushState: vi.fn(), replaceState: vi.fn(), back: vi.fn(), forward: vi.fn() },
    sessionStorage: window.sessionStorage,
    crypto: { randomUUID: () => "new-chain" },
  });

  it("keeps a valid marker's index and the chain's stored last index", () => {
    sessionStorage.setItem(chainKey(CHAIN), "4");
    const win = at("#/ideas", navigationMarker(CHAIN, 2, "/ideas"));
    expect(readPosition(win)).toEqual({ chain: CHAIN, index: 2, last: 4, route: "/ideas" });
    expect(win.history.replaceState).not.toHaveBeenCalled();
  });

  it("makes an entry whose marker names another route the next position of the same chain", () => {
    sessionStorage.setItem(chainKey(CHAIN), "4");
    const win = at("#/goals", navigationMarker(CHAIN, 2, "/ideas"));
    expect(readPosition(win)).toEqual({ chain: CHAIN, index: 3, last: 3, route: "/goals" });
    expect(win.history.replaceState).toHaveBeenCalledWith(navigationMarker(CHAIN, 3, "/goals"), "");
    expect(sessionStorage.getItem(chainKey(CHAIN))).toBe("3");
  });

  it.each([
    ["no marker", null, "4"],
    ["a marker of another kind", "other-app:1:2:x", "4"],
    ["a chain with nothing stored", navigationMarker(CHAIN, 1, "/ideas"), null],
    ["a stored last index below the marker's", navigationMarker(CHAIN, 3, "/ideas"), "2"],
    ["a stored last index that is not a number", navigationMarker(CHAIN, 1, "/ideas"), "two"],
    [
      "an unsafe index",
      navigationMarker(CHAIN, 1, "/ideas").replace(":1:", ":99999999999999999999:"),
      "99999999999999999999",
    ],
  ])("starts a new chain at index 0 for %s", (_name, state, stored) => {
    if (stored !== null) sessionStorage.setItem(chainKey(CHAIN), stored);
    const win = at("#/ideas", state);
    expect(readPosition(win)).toEqual({ chain: "new-chain", index: 0, last: 0, route: "/ideas" });
    expect(win.history.replaceState).toHaveBeenCalledWith(navigationMarker("new-chain", 0, "/ideas"), "");
    expect(sessionStorage.getItem(chainKey("new-chain"))).toBe("0");
  });
});

describe("application navigation over the window's history", () => {
  it("marks a fresh page as the start of a new chain, where back is disabled", () => {
    const { result } = useNavigation();
    expect(result.current).toMatchObject({ pathname: "/home", canGoBack: false, canGoForward: false });
    const marker = markerOf(window.history.state);
    expect(marker?.[2]).toBe("0");
    expect(sessionStorage.getItem(chainKey(marker![1]!))).toBe("0");
  });

  it("pushes, goes back and forward within the chain, and a push drops the forward part", async () => {
    const { result } = useNavigation();
    act(() => result.current.push("/ideas?sort=new"));
    expect(hash()).toBe("#/ideas?sort=new");
    expect(result.current.pathname).toBe("/ideas");
    expect(result.current.searchParams.get("sort")).toBe("new");
    act(() => result.current.push("/goals"));
    expect(result.current).toMatchObject({ canGoBack: true, canGoForward: false });

    act(() => result.current.back());
    await until(() => expect(result.current.pathname).toBe("/ideas"));
    expect(result.current.canGoForward).toBe(true);
    act(() => result.current.forward());
    await until(() => expect(result.current.pathname).toBe("/goals"));

    act(() => result.current.back());
    await until(() => expect(result.current.pathname).toBe("/ideas"));
    act(() => result.current.push("/library"));
    expect(result.current).toMatchObject({ pathname: "/library", canGoForward: false });
    const chain = markerOf(window.history.state)![1]!;
    expect(sessionStorage.getItem(chainKey(chain))).toBe("2");
  });

  it("does nothing on back at index 0, even with earlier entries in the browser", () => {
    openPage("#/goals");
    const back = vi.spyOn(window.history, "back");
    const { result } = useNavigation();
    act(() => result.current.back());
    act(() => result.current.forward());
    expect(back).not.toHaveBeenCalled();
    back.mockRestore();
  });

  it("replace rewrites the entry and keeps the index and the last index", () => {
    const { result } = useNavigation();
    act(() => result.current.push("/ideas"));
    act(() => result.current.replace("/goals"));
    expect(hash()).toBe("#/goals");
    expect(result.current.canGoBack).toBe(true);
    const marker = markerOf(window.history.state)!;
    expect(marker[2]).toBe("1");
    expect(decodeURIComponent(marker[3]!)).toBe("/goals");
    expect(sessionStorage.getItem(chainKey(marker[1]!))).toBe("1");
  });

  it.each(["//evil.example/x", "https://example.com/", "ideas", ""])("refuses the non-relative route %j", (href) => {
    const { result } = useNavigation();
    expect(() => result.current.push(href)).toThrow(RELATIVE_ROUTE_REQUIRED);
    expect(() => result.current.replace(href)).toThrow(RELATIVE_ROUTE_REQUIRED);
    expect(hash()).toBe("#/home");
  });

  it("starts a new chain for an entry made by changing the fragment directly", async () => {
    const { result } = useNavigation();
    act(() => result.current.push("/ideas"));
    act(() => {
      window.location.hash = "#/goals";
    });
    await until(() => expect(result.current.pathname).toBe("/goals"));
    expect(result.current.canGoBack).toBe(false);
    expect(markerOf(window.history.state)?.[2]).toBe("0");
  });

  it("pushes the route of a lumaro-navigate event and ignores anything else", () => {
    const { result } = useNavigation();
    act(() => {
      window.dispatchEvent(new CustomEvent(NAVIGATE_EVENT, { detail: 42 }));
      window.dispatchEvent(new CustomEvent(NAVIGATE_EVENT, { detail: "//evil.example" }));
    });
    expect(result.current.pathname).toBe("/home");
    act(() => void window.dispatchEvent(new CustomEvent(NAVIGATE_EVENT, { detail: "/config/account" })));
    expect(result.current).toMatchObject({ pathname: "/config/account", canGoBack: true });
  });

  it("goes back and forward with Ctrl+[ and Ctrl+] alone, when nobody handled the key", async () => {
    const { result } = useNavigation();
    act(() => result.current.push("/ideas"));
    const press = (key: string, init: KeyboardEventInit = {}) => {
      const event = new KeyboardEvent("keydown", { key, cancelable: true, bubbles: true, ...init });
      act(() => void window.dispatchEvent(event));
      return event.defaultPrevented;
    };
    for (const init of [
      {},
      { ctrlKey: true, shiftKey: true },
      { ctrlKey: true, altKey: true },
      { ctrlKey: true, metaKey: true },
    ]) {
      expect(press("[", init)).toBe(false);
    }
    const handled = (event: KeyboardEvent) => event.preventDefault();
    document.addEventListener("keydown", handled);
    press("[", { ctrlKey: true });
    document.removeEventListener("keydown", handled);
    expect(result.current.pathname).toBe("/ideas");

    expect(press("[", { ctrlKey: true })).toBe(true);
    await until(() => expect(result.current.pathname).toBe("/home"));
    expect(press("]", { ctrlKey: true })).toBe(true);
    await until(() => expect(result.current.pathname).toBe("/ideas"));
  });

  it("keeps the chain and its position across a reload", () => {
    const first = useNavigation();
    act(() => first.result.current.push("/ideas"));
    act(() => first.result.current.push("/goals"));
    act(() => first.result.current.back());
    first.unmount();
    const second = useNavigation();
    expect(second.result.current).toMatchObject({ canGoBack: true });
  });
});

describe("redirects", () => {
  // The screens read the platform; here every read finds nothing.
  const api = createApplicationApi(async () => Response.json({ title: "Not found", status: 404 }, { status: 404 }));
  function Shell() {
    const navigation = useApplicationNavigation(() => undefined);
    const [queryClient] = useState(() => new QueryClient({ defaultOptions: { queries: { retry: false } } }));
    return (
      <QueryClientProvider client={queryClient}>
        <ApplicationApiProvider api={api}>
          <NavigationProvider navigation={navigation}>
            <ChatStreamProvider createStream={() => ({ close: () => {} })}>
              <RoutedScreen />
              <button type="button" onClick={() => navigation.back()}>
                back
              </button>
            </ChatStreamProvider>
          </NavigationProvider>
        </ApplicationApiProvider>
      </QueryClientProvider>
    );
  }

  // The screens' code is fetched on their first showing: fetch it before the test, not inside its waits.
  beforeAll(
    () => Promise.all([import("../components/scheduled/ScheduledScreen"), import("../components/ideas/IdeasScreen")]),
    60_000,
  );

  it("replace the entry, so back does not return to the redirected path", async () => {
    openPage("#/ideas");
    render(<Shell />);
    act(() => void window.dispatchEvent(new CustomEvent(NAVIGATE_EVENT, { detail: "/tasks" })));
    expect(await screen.findByTestId("screen-scheduled")).toBeTruthy();
    expect(hash()).toBe("#/scheduled");
    expect(markerOf(window.history.state)?.[2]).toBe("1");
    fireEvent.click(screen.getByRole("button", { name: "back" }));
    expect(await screen.findByTestId("screen-ideas")).toBeTruthy();
  });
});

describe("ClientLink", () => {
  // The browser's own handling would leave the test page; it is stopped once the link has had its say.
  const stopLeaving = (event: Event) => event.preventDefault();
  beforeEach(() => document.addEventListener("click", stopLeaving));
  afterEach(() => document.removeEventListener("click", stopLeaving));

  function renderLink(props: Record<string, unknown>, onClick?: (event: React.MouseEvent) => void) {
    const navigation = { push: vi.fn(), replace: vi.fn() } as unknown as ApplicationNavigation;
    render(
      <NavigationProvider navigation={navigation}>
        <ClientLink href="/ideas" onClick={onClick} {...props}>
          Ideas
        </ClientLink>
      </NavigationProvider>,
    );
    return { navigation, link: screen.getByRole("link", { name: "Ideas" }) };
  }

  it("turns a plain primary click on a relative route into a push", () => {
    const { navigation, link } = renderLink({});
    expect(link.getAttribute("href")).toBe("#/ideas");
    fireEvent.click(link);
    expect(navigation.push).toHaveBeenCalledWith("/ideas", { scroll: undefined });
  });

  it("replaces instead when asked", () => {
    const { navigation, link } = renderLink({ replace: true, scroll: false });
    fireEvent.click(link);
    expect(navigation.replace).toHaveBeenCalledWith("/ideas", { scroll: false });
  });

  it.each([
    ["the control key", {}, { ctrlKey: true }],
    ["the meta key", {}, { metaKey: true }],
    ["the shift key", {}, { shiftKey: true }],
    ["the alt key", {}, { altKey: true }],
    ["a middle click", {}, { button: 1 }],
    ["a new window target", { target: "_blank" }, {}],
    ["a download", { download: "" }, {}],
    ["an address outside the application", { href: "https://example.com/" }, {}],
    ["a protocol-relative address", { href: "//example.com/" }, {}],
  ])("keeps the browser's behaviour with %s", (_name, props, click) => {
    const { navigation, link } = renderLink(props);
    fireEvent.click(link, click);
    expect(navigation.push).not.toHaveBeenCalled();
  });

  it("leaves an event that a handler already took", () => {
    const { navigation, link } = renderLink({}, (event) => event.preventDefault());
    fireEvent.click(link);
    expect(navigation.push).not.toHaveBeenCalled();
  });
});
