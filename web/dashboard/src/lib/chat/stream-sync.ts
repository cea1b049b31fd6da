/** Keeps the query cache and the live runs in step with the agent's stream, as one whole-window listener. */
import type { PlatformEvent } from "@lumaro/client";
import { invalidatedQueries, RESET_QUERIES, ToolNames } from "./query-invalidation";
import type { RunRecovery } from "./run-recovery";
import type { HubListener } from "./stream-hub";

export function streamSync(invalidate: (key: string) => void, recovery: Pick<RunRecovery, "schedule">): HubListener {
  const tools = new ToolNames();
  return {
    onEvent(event: PlatformEvent) {
      for (const key of invalidatedQueries(event, tools.observe(event))) invalidate(key);
    },
    onReset() {
      for (const key of RESET_QUERIES) invalidate(key);
      recovery.schedule();
    },
  };
}
