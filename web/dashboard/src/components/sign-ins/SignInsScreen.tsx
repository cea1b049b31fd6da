import { t } from "@lumaro/localization";
import { ScreenPlaceholder } from "../placeholder/ScreenPlaceholder";

export function SignInsScreen() {
  return <ScreenPlaceholder name="sign-ins" title={t("web.pageTitle.signIns")} />;
}
