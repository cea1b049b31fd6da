import { t } from "@lumaro/localization";
import { useAgentName } from "./platform";

/** The agent's name for sentences, "Your agent" until the configuration names it. */
export function useAgentDisplayName(): string {
  const name = useAgentName()?.trim();
  return name === undefined || name === "" ? t("profile.yourAgent") : name;
}
