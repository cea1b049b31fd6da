import { t } from "@lumaro/localization";
import { ScreenPlaceholder } from "../placeholder/ScreenPlaceholder";

export function AccountScreen() {
  return <ScreenPlaceholder name="account" title={t("web.pageTitle.account")} />;
}
