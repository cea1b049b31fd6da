import type { Db } from './db/database.ts';
import type { Settings } from './db/settings.ts';
import type { SessionService } from './auth/sessions.ts';
import type { EventBus } from './platform/eventBus.ts';
import type { AgentRuntime } from './agent/runtime.ts';
import type { Faults } from './faults.ts';

export interface AppOptions {
  /** Access token lifetime in seconds. */
  accessTokenTtl: number;
  /** Pause between two scripted agent events, in milliseconds. */
  stepMs: number;
  /** How long an approval waits for a decision, in milliseconds. */
  approvalTtlMs: number;
  /** How long a new agent stays "provisioning", in milliseconds. */
  provisionMs: number;
  /** How long an account deletion stays "deleting" before it settles, in milliseconds. */
  deletionMs: number;
  /** Lifetime of a desktop sign-in request, in milliseconds. */
  signInRequestTtlMs: number;
  /** Interval of the event stream's keep-alive comments, in milliseconds. */
  keepAliveMs: number;
}

/** Everything a route handler needs, created once per server. */
export interface App {
  db: Db;
  settings: Settings;
  sessions: SessionService;
  bus: EventBus;
  runtime: AgentRuntime;
  faults: Faults | null;
  options: AppOptions;
  /** Closers of the open event streams, so that a shutdown can end them. */
  streams: Set<() => void>;
  /** The server's own origin, e.g. "http://127.0.0.1:47821", known once it listens. */
  origin: () => string;
}
