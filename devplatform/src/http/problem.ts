import type { ServerResponse } from 'node:http';

/** An error answer of the platform API, sent as an RFC 9457 problem document. */
export class Problem extends Error {
  readonly status: number;
  readonly code: string;
  readonly title: string;
  readonly detail: string;
  readonly headers: Record<string, string>;

  constructor(status: number, code: string, title: string, detail = '', headers: Record<string, string> = {}) {
    super(title);
    this.name = 'Problem';
    this.status = status;
    this.code = code;
    this.title = title;
    this.detail = detail;
    this.headers = headers;
  }
}

export const problems = {
  invalidJson: (detail: string) =>
    new Problem(400, 'request.invalid_json', 'The request body is not valid JSON', detail),
  invalid: (detail: string) => new Problem(422, 'request.invalid', 'The request is invalid', detail),
  notFound: (code: string, title: string) => new Problem(404, code, title),
  unauthorized: (detail: string) =>
    new Problem(401, 'auth.unauthorized', 'Sign in to continue', detail, { 'WWW-Authenticate': 'Bearer' }),
  conflict: (code: string, title: string, detail = '') => new Problem(409, code, title, detail),
  tooLarge: (detail: string) => new Problem(413, 'request.too_large', 'The request is too large', detail),
};

export function sendProblem(res: ServerResponse, problem: Problem, instance: string): void {
  if (res.headersSent) {
    res.destroy();
    return;
  }
  const body = JSON.stringify({
    type: 'about:blank',
    title: problem.title,
    status: problem.status,
    detail: problem.detail,
    code: problem.code,
    instance,
  });
  res.writeHead(problem.status, {
    ...problem.headers,
    'Content-Type': 'application/problem+json',
    'Content-Length': Buffer.byteLength(body),
    'Cache-Control': 'no-store',
  });
  res.end(body);
}
