import { PlatformError, ProblemError } from "@lumaro/client";

/** The HTTP status a platform failure carries, or null for any other failure. */
export function failureStatus(error: unknown): number | null {
  return error instanceof ProblemError || error instanceof PlatformError ? error.status : null;
}
