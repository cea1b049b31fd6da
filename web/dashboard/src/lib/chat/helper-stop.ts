/** Stopping a helper, and what the user is told about it. */
import { ProblemError } from "@lumaro/client";
import { t } from "@lumaro/localization";

export interface StopOutcome {
  readonly stopped: boolean;
  readonly message: string;
}

export async function stopHelper(stop: (helperId: string) => Promise<unknown>, helperId: string): Promise<StopOutcome> {
  try {
    await stop(helperId);
    return { stopped: true, message: t("helper.stopping") };
  } catch (error) {
    if (error instanceof ProblemError && error.code === "helper.finished")
      return { stopped: false, message: t("helper.alreadyFinished") };
    return { stopped: false, message: t("helper.stopFailed") };
  }
}
