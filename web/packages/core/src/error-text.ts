import { isMessageKey, t } from "@lumaro/localization";

/**
 * The text of a failure in the interface language: a failure named by a
 * catalogue key reads that key's text; any other error its message; the shell
 * rejects with plain strings, which are shown as they are.
 */
export function errorText(error: unknown): string {
  if (!(error instanceof Error)) return String(error);
  const key = (error as { key?: unknown }).key;
  return typeof key === "string" && isMessageKey(key) ? t(key) : error.message;
}
