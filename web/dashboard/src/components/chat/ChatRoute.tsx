import { useEffect } from "react";
import { t } from "@lumaro/localization";
import { useRouter } from "../../application/use-navigation";
import { useHomeChat } from "../../hooks/platform";
import { ScreenPlaceholder } from "../placeholder/ScreenPlaceholder";

/** A side chat's conversation; the main conversation's own session id leads home instead. */
export function ChatRoute({ sessionId }: { sessionId: string }) {
  const home = useHomeChat();
  const navigation = useRouter();
  const isHome = home.data?.id === sessionId;
  useEffect(() => {
    if (isHome) navigation.replace("/home", { scroll: false });
  }, [isHome, navigation]);
  if (isHome) return null;
  return <ScreenPlaceholder name="chat" title={t("web.pageTitle.conversation")} detail={sessionId} />;
}
