import { t } from "@lumaro/localization";
import { ScreenPlaceholder } from "../placeholder/ScreenPlaceholder";

export function ScheduledScreen() {
  return <ScreenPlaceholder name="scheduled" title={t("web.pageTitle.scheduled")} />;
}
