import { ProblemError } from "@lumaro/client";
import { errorText } from "@lumaro/core";
import { t } from "@lumaro/localization";

/** Whether a configuration write was refused because the document changed since it was read. */
export function isConfigConflict(error: unknown): boolean {
  return error instanceof ProblemError && error.code === "config.version_conflict";
}

/** The failure of a configuration write as the app says it: a change made elsewhere asks to save again. */
export function configWriteFailureText(error: unknown): string {
  return isConfigConflict(error) ? t("profile.conflict") : errorText(error);
}
