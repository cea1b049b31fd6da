import { t } from "@lumaro/localization";
import { ScreenPlaceholder } from "../placeholder/ScreenPlaceholder";

export function AppsScreen({ tab }: { tab?: "skills" }) {
  return <ScreenPlaceholder name="apps" title={t("web.pageTitle.apps")} detail={tab} />;
}
