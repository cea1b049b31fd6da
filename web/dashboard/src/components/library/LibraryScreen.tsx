import { t } from "@lumaro/localization";
import { ScreenPlaceholder } from "../placeholder/ScreenPlaceholder";

export function LibraryScreen() {
  return <ScreenPlaceholder name="library" title={t("web.pageTitle.library")} />;
}
