import {
  createContext,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type AnchorHTMLAttributes,
  type MouseEvent,
  type ReactNode,
} from "react";
import {
  NAVIGATE_EVENT,
  createNavigationController,
  historyShortcut,
  isRelativeRoute,
  splitRoute,
  type NavigateOptions,
  type NavigationController,
  type NavigationWindow,
} from "./navigation";

/** What every screen gets to move around the application. */
export interface ApplicationNavigation {
  readonly pathname: string;
  readonly searchParams: URLSearchParams;
  readonly canGoBack: boolean;
  readonly canGoForward: boolean;
  /** Whether the change that led here wants the screen scrolled to its top. */
  readonly scrollToTop: boolean;
  push(href: string, options?: NavigateOptions): void;
  replace(href: string, options?: NavigateOptions): void;
  back(): void;
  forward(): void;
  /** Reloads every cached platform answer. */
  refresh(): void;
}

/**
 * The application's navigation over this window: follows the browser's
 * history moves, the "lumaro-navigate" event and the history shortcuts.
 */
export function useApplicationNavigation(refresh: () => void, win: Window = window): ApplicationNavigation {
  const [controller] = useState<NavigationController>(() =>
    createNavigationController(win as unknown as NavigationWindow),
  );
  const position = useSyncExternalStore(controller.subscribe, controller.getPosition);
  const refreshRef = useRef(refresh);
  refreshRef.current = refresh;

  useEffect(() => {
    const sync = () => controller.sync();
    const navigate = (event: Event) => {
      const route = (event as CustomEvent<unknown>).detail;
      if (typeof route === "string" && isRelativeRoute(route)) controller.push(route);
    };
    const keydown = (event: KeyboardEvent) => {
      const direction = historyShortcut(event);
      if (direction === null) return;
      event.preventDefault();
      if (direction === "back") controller.back();
      else controller.forward();
    };
    win.addEventListener("hashchange", sync);
    win.addEventListener("popstate", sync);
    win.addEventListener(NAVIGATE_EVENT, navigate);
    win.addEventListener("keydown", keydown);
    controller.sync();
    return () => {
      win.removeEventListener("hashchange", sync);
      win.removeEventListener("popstate", sync);
      win.removeEventListener(NAVIGATE_EVENT, navigate);
      win.removeEventListener("keydown", keydown);
    };
  }, [controller, win]);

  return useMemo(() => {
    const { pathname, search } = splitRoute(position.route);
    return {
      pathname,
      searchParams: new URLSearchParams(search),
      canGoBack: position.index > 0,
      canGoForward: position.index < position.last,
      scrollToTop: controller.scrollRequested(),
      push: controller.push,
      replace: controller.replace,
      back: controller.back,
      forward: controller.forward,
      refresh: () => refreshRef.current(),
    };
  }, [position, controller]);
}

const NavigationContext = createContext<ApplicationNavigation | null>(null);

export function NavigationProvider({
  navigation,
  children,
}: {
  navigation: ApplicationNavigation;
  children?: ReactNode;
}) {
  return <NavigationContext.Provider value={navigation}>{children}</NavigationContext.Provider>;
}

export function useRouter(): ApplicationNavigation {
  const navigation = useContext(NavigationContext);
  if (navigation === null) throw new Error("useRouter must be used inside the application's navigation.");
  return navigation;
}

export const usePathname = (): string => useRouter().pathname;
export const useSearchParams = (): URLSearchParams => useRouter().searchParams;

/** Whether a click on a link should stay with the browser's own handling. */
export function keepsBrowserBehaviour(event: MouseEvent<HTMLAnchorElement>, href: string): boolean {
  const anchor = event.currentTarget;
  return (
    event.defaultPrevented ||
    event.button !== 0 ||
    event.metaKey ||
    event.ctrlKey ||
    event.shiftKey ||
    event.altKey ||
    anchor.target === "_blank" ||
    anchor.hasAttribute("download") ||
    !isRelativeRoute(href)
  );
}

export type ClientLinkProps = Omit<AnchorHTMLAttributes<HTMLAnchorElement>, "href"> & {
  readonly href: string;
  readonly replace?: boolean;
  readonly scroll?: boolean;
};

/** An anchor whose plain primary click on an application route navigates in place. */
export function ClientLink({ href, replace = false, scroll, onClick, children, ...rest }: ClientLinkProps) {
  const navigation = useRouter();
  const shown = isRelativeRoute(href) ? `#${href}` : href;
  return (
    <a
      {...rest}
      href={shown}
      onClick={(event) => {
        onClick?.(event);
        if (keepsBrowserBehaviour(event, href)) return;
        event.preventDefault();
        if (replace) navigation.replace(href, { scroll });
        else navigation.push(href, { scroll });
      }}
    >
      {children}
    </a>
  );
}
