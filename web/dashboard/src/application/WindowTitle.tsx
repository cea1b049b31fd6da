import { useEffect } from "react";
import { useAgentName } from "../hooks/platform";
import { WORDMARK, applicationPageTitle } from "./page-title";
import { useRouter } from "./use-navigation";

/** Keeps the window title at "<page title> | Lumaro" while mounted, and "Lumaro" after. */
export function WindowTitle() {
  const { pathname, searchParams } = useRouter();
  const agentName = useAgentName();
  const title = applicationPageTitle(pathname, searchParams.get("panel"), agentName);
  useEffect(() => {
    document.title = `${title} | ${WORDMARK}`;
  }, [title]);
  useEffect(
    () => () => {
      document.title = WORDMARK;
    },
    [],
  );
  return null;
}
