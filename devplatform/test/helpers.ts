import { createHash, randomBytes } from 'node:crypto';
import { after, before } from 'node:test';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { AppOptions } from '../src/app.ts';
import { startServer, type RunningServer } from '../src/server.ts';

export interface TestServer extends RunningServer {
  dataFile: string;
  key: string;
  restart(options?: Partial<AppOptions>): Promise<TestServer>;
  dispose(): Promise<void>;
}

export const FAST: Partial<AppOptions> = { stepMs: 1, provisionMs: 0, keepAliveMs: 60_000 };

/** Starts a server on a free loopback port with a fresh data file in a temporary folder. */
export async function startTestServer(
  options: Partial<AppOptions> = {},
  testFaults = true,
  dir?: string,
): Promise<TestServer> {
  const folder = dir ?? mkdtempSync(join(tmpdir(), 'devplatform-test-'));
  const dataFile = join(folder, 'platform.sqlite');
  const running = await startServer({
    host: '127.0.0.1',
    port: 0,
    dataFile,
    testFaults,
    options: { ...FAST, ...options },
  });
  const server: TestServer = {
    ...running,
    dataFile,
    key: running.app.settings.publishableKey,
    async restart(next = options) {
      await running.close();
      return startTestServer(next, testFaults, folder);
    },
    async dispose() {
      await running.close();
      rmSync(folder, { recursive: true, force: true });
    },
  };
  return server;
}

export interface JsonAnswer {
  status: number;
  headers: Headers;
  body: any;
}

/** A JSON request; the body is parsed when the answer has one. */
export async function call(
  server: { url: string },
  method: string,
  path: string,
  options: { token?: string; body?: unknown; raw?: string; headers?: Record<string, string> } = {},
): Promise<JsonAnswer> {
  const headers: Record<string, string> = { Accept: 'application/json', ...options.headers };
  if (options.token) headers.Authorization = `Bearer ${options.token}`;
  let body: string | undefined;
  if (options.raw !== undefined) body = options.raw;
  else if (options.body !== undefined) body = JSON.stringify(options.body);
  if (body !== undefined) headers['Content-Type'] ??= 'application/json';
  const response = await fetch(`${server.url}${path}`, { method, headers, body, redirect: 'manual' });
  const text = await response.text();
  let parsed: unknown = text;
  if (text !== '' && /json/.test(response.headers.get('content-type') ?? '')) parsed = JSON.parse(text);
  return { status: response.status, headers: response.headers, body: parsed };
}

export function authCall(
  server: TestServer,
  method: string,
  path: string,
  options: { token?: string; body?: unknown; raw?: string } = {},
) {
  return call(server, method, `/auth/v1${path}`, { ...options, headers: { apikey: server.key } });
}

export interface Proof {
  verifier: string;
  challenge: string;
  state: string;
}

export function makeProof(): Proof {
  const verifier = randomBytes(32).toString('base64url');
  return {
    verifier,
    challenge: createHash('sha256').update(verifier).digest('base64url'),
    state: randomBytes(32).toString('base64url'),
  };
}

/** Approves or declines a desktop sign-in request through the browser page's form. */
export async function answerInBrowser(
  server: { url: string },
  requestId: string,
  decision: 'approve' | 'decline',
  email = 'user@example.com',
) {
  const response = await fetch(`${server.url}/desktop/sign-in`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ request: requestId, decision, email }).toString(),
    redirect: 'manual',
  });
  return { status: response.status, location: response.headers.get('location'), html: await response.text() };
}

export interface Session {
  access_token: string;
  refresh_token: string;
  user: { id: string; email: string };
}

/** The whole desktop sign-in at HTTP level: request, approval in the browser, exchange, verification. */
export async function signIn(server: TestServer, email = 'user@example.com'): Promise<Session> {
  const proof = makeProof();
  const created = await call(server, 'POST', '/v1/client/auth/requests', {
    body: { challenge: proof.challenge, state: proof.state },
  });
  if (created.status !== 201) throw new Error(`sign-in request failed: ${created.status}`);
  await answerInBrowser(server, created.body.request_id, 'approve', email);
  const exchange = await call(server, 'POST', `/v1/client/auth/requests/${created.body.request_id}/exchange`, {
    body: { verifier: proof.verifier },
  });
  const verified = await authCall(server, 'POST', '/verify', {
    body: { type: 'email', token_hash: exchange.body.token_hash },
  });
  if (verified.status !== 200) throw new Error(`verification failed: ${verified.status}`);
  return verified.body as Session;
}

/** Signs in and creates the agent, returning the token and the home chat. */
export async function withAgent(server: TestServer, email = 'user@example.com') {
  const session = await signIn(server, email);
  const token = session.access_token;
  const created = await call(server, 'POST', '/v1/agents', { token, body: {} });
  if (created.status !== 201) throw new Error(`agent creation failed: ${created.status}`);
  const home = (await call(server, 'GET', '/v1/agents/home', { token })).body as { id: string; chat_id: string };
  return { session, token, home };
}

export interface StreamEvent {
  name: string;
  data: any;
}

/** A reader of the event stream that collects events and lets a test wait for one. */
export class EventStream {
  readonly events: StreamEvent[] = [];
  ended = false;
  /** The stream ended by a failure (a cut connection or close()), not by the server's clean end. */
  failed = false;
  private waiters: { predicate: (event: StreamEvent) => boolean; resolve: (event: StreamEvent) => void }[] = [];
  private readonly controller = new AbortController();
  private opened!: Promise<Response>;

  static async open(server: { url: string }, token: string): Promise<EventStream> {
    const stream = new EventStream();
    stream.opened = fetch(`${server.url}/v1/agents/stream`, {
      headers: { Authorization: `Bearer ${token}`, Accept: 'text/event-stream' },
      signal: stream.controller.signal,
    });
    const response = await stream.opened;
    if (response.status !== 200) throw new Error(`stream refused: ${response.status}`);
    void stream.read(response);
    return stream;
  }

  private async read(response: Response): Promise<void> {
    const decoder = new TextDecoder();
    let buffer = '';
    try {
      for await (const chunk of response.body as unknown as AsyncIterable<Uint8Array>) {
        buffer += decoder.decode(chunk, { stream: true });
        let end: number;
        while ((end = buffer.indexOf('\n\n')) >= 0) {
          const block = buffer.slice(0, end);
          buffer = buffer.slice(end + 2);
          let name = 'message';
          const data: string[] = [];
          for (const line of block.split('\n')) {
            if (line.startsWith('event: ')) name = line.slice(7);
            else if (line.startsWith('data: ')) data.push(line.slice(6));
          }
          if (data.length === 0) continue;
          const event = { name, data: JSON.parse(data.join('\n')) };
          this.events.push(event);
          for (const waiter of [...this.waiters]) {
            if (waiter.predicate(event)) {
              this.waiters.splice(this.waiters.indexOf(waiter), 1);
              waiter.resolve(event);
            }
          }
        }
      }
    } catch {
      // Aborted by close() or cut by the server.
      this.failed = true;
    }
    this.ended = true;
  }

  /** The first event (already seen or still to come) that matches. */
  next(predicate: (event: StreamEvent) => boolean, timeoutMs = 5000): Promise<StreamEvent> {
    const seen = this.events.find(predicate);
    if (seen) return Promise.resolve(seen);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('timed out waiting for an event')), timeoutMs);
      this.waiters.push({
        predicate,
        resolve: (event) => {
          clearTimeout(timer);
          resolve(event);
        },
      });
    });
  }

  of(runId: string): StreamEvent[] {
    return this.events.filter((event) => event.data.run_id === runId);
  }

  close(): void {
    this.controller.abort();
  }
}

/** Sends a message and waits for its run to be saved; returns the request, run id and the run's events. */
export async function converse(
  server: TestServer,
  token: string,
  stream: EventStream,
  chatId: string,
  text: string,
  clientId?: string,
) {
  const accepted = await call(server, 'POST', `/v1/agents/chats/${chatId}/messages`, {
    token,
    body: { text, client_id: clientId ?? randomBytes(8).toString('hex') },
  });
  if (accepted.status !== 202) throw new Error(`message refused: ${accepted.status} ${JSON.stringify(accepted.body)}`);
  const assigned = await stream.next(
    (event) =>
      event.name === 'request_state' &&
      event.data.request_id === accepted.body.request_id &&
      event.data.status === 'assigned',
  );
  const runId = assigned.data.run_id as string;
  await stream.next((event) => event.name === 'run_persisted' && event.data.run_id === runId);
  return {
    requestId: accepted.body.request_id as string,
    runId,
    inputEntryId: assigned.data.input_entry_id as string,
    events: stream.of(runId),
  };
}

/** A running server, a signed-in user with an agent and an open event stream, for one test file. */
export interface AgentFixture {
  server: TestServer;
  token: string;
  home: { id: string; chat_id: string };
  stream: EventStream;
}

/** Starts the fixture before the file's tests and disposes of it after them. */
export function useAgentFixture(): AgentFixture {
  const fixture = {} as AgentFixture;
  before(async () => {
    fixture.server = await startTestServer();
    ({ token: fixture.token, home: fixture.home } = await withAgent(fixture.server));
    fixture.stream = await EventStream.open(fixture.server, fixture.token);
  });
  after(async () => {
    fixture.stream.close();
    await fixture.server.dispose();
  });
  return fixture;
}

/** The text of the next run the agent starts itself (a greeting, not an answer to a request), once it is saved. */
export async function nextOwnRunText(stream: EventStream): Promise<string> {
  const start = await stream.next(
    (event) =>
      event.name === 'run_start' &&
      !stream.events.some((e) => e.data.run_id === event.data.run_id && e.name === 'request_state'),
  );
  await stream.next((event) => event.name === 'run_persisted' && event.data.run_id === start.data.run_id);
  return stream
    .of(start.data.run_id as string)
    .filter((event) => event.name === 'text_delta')
    .map((event) => event.data.delta)
    .join('');
}
