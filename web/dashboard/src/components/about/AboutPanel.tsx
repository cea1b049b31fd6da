import { ThinkingRow } from "./ThinkingRow";

/** The about tab of the side panel: who the agent is. */
export function AboutPanel() {
  return (
    <div className="grid content-start gap-4 p-4" data-testid="about-panel">
      <section className="overflow-hidden rounded-xl border border-border">
        <ThinkingRow />
      </section>
    </div>
  );
}
