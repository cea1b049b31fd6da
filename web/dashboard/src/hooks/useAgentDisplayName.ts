import { agentDisplayName } from "../components/agent/usePauseAgent";
import { useAgentConfig } from "./platform";

/** The agent's name for sentences, "Your agent" until the configuration names it. */
export function useAgentDisplayName(): string {
  return agentDisplayName(useAgentConfig().data);
}
