import { t } from "@lumaro/localization";
import { Banner } from "./Banner";

/** The agent's stream is broken: the system is offline, or it has been reconnecting for a while. */
export function ConnectionBanner({ problem }: { readonly problem: "offline" | "reconnecting" }) {
  return problem === "offline" ? (
    <Banner
      testId="connection-banner"
      title={t("chat.connection.offlineTitle")}
      detail={t("chat.connection.offlineDetail")}
    />
  ) : (
    <Banner
      testId="connection-banner"
      title={t("connection.reconnecting")}
      detail={t("chat.connection.reconnectingDetail")}
    />
  );
}
