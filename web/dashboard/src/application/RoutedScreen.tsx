import { useEffect, useRef } from "react";
import { resolveApplicationRoute } from "./routes";
import { useRouter } from "./use-navigation";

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
    <div ref={frame} className={`screen screen--${screen.frame}`} data-screen={screen.name} data-testid="routed-screen">
      {screen.content}
    </div>
  );
}
