import { useEffect, useRef } from "react";
import { resolveApplicationRoute } from "./routes";
import { useRouter } from "./use-navigation";

/** The common page shell of "page" screens: a centred column. */
const PAGE_FRAME_CLASS = "mx-auto my-0 box-border w-[min(880px,100%)] px-6 pt-2 pb-8";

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
      {screen.content}
    </div>
  );
}
