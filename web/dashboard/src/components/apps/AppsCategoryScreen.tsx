import { t } from "@lumaro/localization";
import { ScreenPlaceholder } from "../placeholder/ScreenPlaceholder";

export function AppsCategoryScreen({ category }: { category: string }) {
  return <ScreenPlaceholder name="apps-category" title={t("web.pageTitle.apps")} detail={category} />;
}
