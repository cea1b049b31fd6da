/** Errors of the platform client. */

export interface ProblemDetails {
  readonly type?: string;
  readonly title?: string;
  readonly detail?: string;
  readonly code?: string;
  readonly instance?: string;
}

const PROBLEM_MEMBERS = ["type", "title", "detail", "code", "instance"] as const;

/** A non-success answer of the platform (or a timed-out call, or an unavailable token). */
export class PlatformError extends Error {
  readonly status: number;
  readonly problem: ProblemDetails;
  readonly code: string | undefined;

  constructor(status: number, problem: ProblemDetails = {}) {
    super(problem.title ?? problem.detail ?? `Platform request failed (${status})`);
    this.name = "PlatformError";
    this.status = status;
    this.problem = problem;
    this.code = problem.code;
  }
}

/** Keeps the string problem members of a parsed JSON body. */
export function problemDetails(value: unknown): ProblemDetails {
  const problem: Record<string, string> = {};
  if (value !== null && typeof value === "object" && !Array.isArray(value)) {
    for (const name of PROBLEM_MEMBERS) {
      const member = (value as Record<string, unknown>)[name];
      if (typeof member === "string") problem[name] = member;
    }
  }
  return problem;
}

/** Reads an error answer into a `PlatformError`; a body that is not JSON gives an empty problem. */
export async function platformErrorFrom(response: Response): Promise<PlatformError> {
  let body: unknown;
  try {
    body = await response.json();
  } catch {
    return new PlatformError(response.status, {});
  }
  return new PlatformError(response.status, problemDetails(body));
}

export class AuthenticationError extends Error {
  override readonly cause: unknown;

  constructor(cause?: unknown) {
    super("An authenticated access token is required");
    this.name = "AuthenticationError";
    this.cause = cause;
  }
}

export const ABORT_MESSAGE = "The request was aborted";

/** The error of an operation whose caller aborted it. */
export function abortError(): Error {
  const error = new Error(ABORT_MESSAGE);
  error.name = "AbortError";
  return error;
}

export function isAbortError(error: unknown): boolean {
  return error instanceof Error && error.name === "AbortError";
}

export function throwIfAborted(signal: AbortSignal | undefined): void {
  if (signal?.aborted) throw abortError();
}

export interface ProblemFields {
  readonly type: string;
  readonly title: string;
  readonly status: number;
  readonly detail: string;
  readonly instance: string;
  readonly code: string;
}

/** An error answer of the application API, with the answer's problem document. */
export class ProblemError extends Error {
  readonly type: string;
  readonly status: number;
  readonly code: string;
  readonly title: string;
  readonly detail: string;
  readonly instance: string;

  constructor(problem: ProblemFields) {
    super(problem.title);
    this.name = "ProblemError";
    this.type = problem.type;
    this.status = problem.status;
    this.code = problem.code;
    this.title = problem.title;
    this.detail = problem.detail;
    this.instance = problem.instance;
  }
}

/** The event stream's transport failed below the HTTP level. */
export class StreamTransportError extends Error {
  readonly reason: unknown;

  constructor(reason: unknown) {
    super("The event stream transport disconnected");
    this.name = "StreamTransportError";
    this.reason = reason;
  }
}
