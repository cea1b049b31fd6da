import { t } from "@lumaro/localization";
import { ScreenPlaceholder } from "../placeholder/ScreenPlaceholder";

export function MemoryScreen() {
  return <ScreenPlaceholder name="memory" title={t("web.pageTitle.memory")} />;
}
