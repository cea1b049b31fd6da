/** The about tab of the side panel: who the agent is. */
export function AboutPanel() {
  return null;
}
