import { Suspense, useEffect, useRef } from "react";
import { resolveApplicationRoute } from "./routes";
import { useRouter } from "./use-navigation";

/** The common page shell of "page" screens: a centred column. */
const PAGE_FRAME_CLASS = "mx-auto my-0 w-[min(880px,100%)] px-6 pt-2 pb-8";

/** The screen of the current path; a redirect replaces the entry without scrolling. */
export function RoutedScreen() {
  const navigation = useRouter();
  const route = resolveApplicationRoute(navigation.pathname);
  const target = route.kind === "redirect" ? route.to : null;
  const frame = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (target !== null) navigation.replace(target, { scroll: false });
  }, [target, navigation]);

  useEffect(() => {
    if (navigation.scrollToTop && frame.current) frame.current.scrollTop = 0;
  }, [navigation.pathname, navigation.scrollToTop]);

  if (route.kind === "redirect") return null;
  const { screen } = route;
  return (
    <div
      ref={frame}
      className={`min-h-0 flex-1 overflow-y-auto ${screen.frame === "page" ? PAGE_FRAME_CLASS : ""}`}
      data-frame={screen.frame}
      data-screen={screen.name}
      data-testid="routed-screen"
    >
      {/* A screen's code arrives on its first showing; meanwhile the frame stays, empty, where the screen will be.
          One boundary a screen: else the screen left behind would stay mounted, hidden, until the code came, and
          typing or a script could still reach its fields. */}
      <Suspense key={screen.name} fallback={<div aria-busy="true" className="h-full" data-testid="screen-loading" />}>
        {screen.content}
      </Suspense>
    </div>
  );
}
