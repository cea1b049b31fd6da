import { t } from "@lumaro/localization";
import { ScreenPlaceholder } from "../placeholder/ScreenPlaceholder";

export function NotificationsScreen() {
  return <ScreenPlaceholder name="notifications" title={t("web.pageTitle.notifications")} />;
}
