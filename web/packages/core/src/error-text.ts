/** The text of a failure: an error's message, or the rejection itself (the shell rejects with plain strings). */
export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
