import { t } from "@lumaro/localization";
import { ScreenPlaceholder } from "../placeholder/ScreenPlaceholder";

export function PermissionsScreen() {
  return <ScreenPlaceholder name="permissions" title={t("web.pageTitle.permissions")} />;
}
