/** A readable explanation of why a run did not finish, and what the user can do. */
import type { ActivityRun, ActivityStep } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { toolLabel } from "../chat/tool-labels";
import { runOutcome } from "./outcome";

export interface FailureExplanation {
  readonly text: string;
  readonly fix: string;
  /** Where the fix's link goes, when the fix is in another screen. */
  readonly link: { readonly label: string; readonly route: string } | null;
}

const APP_TOOLS = new Set(["composio_execute", "composio_search"]);

export function explainFailure(
  run: Pick<ActivityRun, "status" | "error">,
  steps: readonly ActivityStep[],
  name: string,
): FailureExplanation | null {
  if (runOutcome(run).tone !== "failed") return null;
  const failed = steps.findLast((step) => step.is_error === true);
  if (failed === undefined) {
    return {
      text: t("activity.failure.stoppedEarly", { name }),
      fix: t("activity.failure.tryAgain", { name }),
      link: null,
    };
  }
  const step = toolLabel(failed.name, failed.arguments).title;
  const text = t("activity.failure.step", { name, step });
  if (APP_TOOLS.has(failed.name)) {
    return {
      text,
      fix: t("activity.failure.checkApp", { name }),
      link: { label: t("activity.failure.openApps"), route: "/apps" },
    };
  }
  return { text, fix: t("activity.failure.tryAgain", { name }), link: null };
}
