import { routeOfFragment, splitRoute } from "../../../dashboard/src/application/navigation";
import { screenAt, type ScreenDescriptor } from "../../../dashboard/src/application/routes";

/** The screen the window opens on: the one its address names, after a redirect. */
export function startScreen(hash = window.location.hash): ScreenDescriptor | null {
  return screenAt(splitRoute(routeOfFragment(hash)).pathname);
}
