/** The activity tab of the side panel: the agent's runs. */
export function ActivityPanel() {
  return null;
}
