import { t } from "@lumaro/localization";
import { ScreenPlaceholder } from "../placeholder/ScreenPlaceholder";

export function GoalsScreen() {
  return <ScreenPlaceholder name="goals" title={t("web.pageTitle.goals")} />;
}
