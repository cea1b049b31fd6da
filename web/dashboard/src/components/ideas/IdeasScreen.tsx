import { t } from "@lumaro/localization";
import { ScreenPlaceholder } from "../placeholder/ScreenPlaceholder";

export function IdeasScreen() {
  return <ScreenPlaceholder name="ideas" title={t("web.pageTitle.ideas")} />;
}
