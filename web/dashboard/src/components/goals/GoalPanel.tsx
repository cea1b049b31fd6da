/** One goal in the side panel. */
export function GoalPanel(_props: { goalId: string }) {
  return null;
}
