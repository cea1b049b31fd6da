import type { IncomingMessage, ServerResponse } from 'node:http';
import { Fields, isObject, type JsonObject } from './http/body.ts';
import { problems } from './http/problem.ts';

/** A rule that answers matching requests with an error status instead of handling them. */
export interface StatusRule {
  method: string | null;
  path: string;
  status: number;
  /** How many matching requests still get the error; null means every one. */
  remaining: number | null;
}

export interface StallRule {
  method: string | null;
  path: string;
}

/** A rule that answers matching requests with a body that never ends: one line every `intervalMs`. */
export interface DripRule {
  method: string | null;
  path: string;
  intervalMs: number;
}

export interface FaultState {
  latencyMs: number;
  streamDropAfter: number | null;
  statuses: StatusRule[];
  stalls: StallRule[];
  drips: DripRule[];
}

function empty(): FaultState {
  return { latencyMs: 0, streamDropAfter: null, statuses: [], stalls: [], drips: [] };
}

/** Path patterns are literal paths where "*" matches one segment and a trailing "/**" any rest. */
export function pathMatches(pattern: string, path: string): boolean {
  const escaped = pattern
    .split('/**')
    .map((part) => part.replace(/[.+?^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '[^/]+'))
    .join('(?:/.*)?');
  return new RegExp(`^${escaped}$`).test(path);
}

/** Fault switches for tests. They exist only when the server runs with the test flag. */
export class Faults {
  private state: FaultState = empty();
  private drips = { open: 0, served: 0 };

  snapshot(): FaultState {
    return structuredClone(this.state);
  }

  reset(): void {
    this.state = empty();
  }

  /** Replaces the switches from a JSON document (see the README for its members). */
  configure(value: unknown): FaultState {
    if (!isObject(value)) throw problems.invalid('The fault document must be a JSON object.');
    const fields = new Fields(value);
    const next = empty();
    const latency = fields.raw('latency_ms');
    if (latency !== undefined) next.latencyMs = integer(latency, 'latency_ms', 0, 60_000);
    const drop = fields.raw('stream_drop_after');
    if (drop !== undefined && drop !== null) next.streamDropAfter = integer(drop, 'stream_drop_after', 0, 1_000_000);
    next.statuses = list(fields.raw('statuses'), 'statuses').map((rule, index) => {
      const item = new Fields(rule, `statuses[${index}]`);
      const status = integer(item.raw('status'), `statuses[${index}].status`, 400, 599);
      if (status !== 429 && status < 500) throw problems.invalid(`"statuses[${index}].status" must be 429 or 5xx.`);
      const times = item.raw('times');
      return {
        method: item.optionalString('method', { min: 1 })?.toUpperCase() ?? null,
        path: item.string('path', { min: 1 }),
        status,
        remaining:
          times === undefined || times === null ? null : integer(times, `statuses[${index}].times`, 1, 1_000_000),
      };
    });
    next.stalls = list(fields.raw('stalls'), 'stalls').map((rule, index) => {
      const item = new Fields(rule, `stalls[${index}]`);
      return {
        method: item.optionalString('method', { min: 1 })?.toUpperCase() ?? null,
        path: item.string('path', { min: 1 }),
      };
    });
    next.drips = list(fields.raw('drips'), 'drips').map((rule, index) => {
      const item = new Fields(rule, `drips[${index}]`);
      return {
        method: item.optionalString('method', { min: 1 })?.toUpperCase() ?? null,
        path: item.string('path', { min: 1 }),
        intervalMs: integer(item.raw('interval_ms'), `drips[${index}].interval_ms`, 1, 60_000),
      };
    });
    this.state = next;
    return this.snapshot();
  }

  latencyMs(): number {
    return this.state.latencyMs;
  }

  streamDropAfter(): number | null {
    return this.state.streamDropAfter;
  }

  /** The forced status for this request, if a rule matches; spends one use of a counted rule. */
  takeStatus(method: string, path: string): number | null {
    const rule = this.state.statuses.find(
      (candidate) => (candidate.method === null || candidate.method === method) && pathMatches(candidate.path, path),
    );
    if (!rule) return null;
    if (rule.remaining !== null) {
      rule.remaining -= 1;
      if (rule.remaining <= 0) this.state.statuses = this.state.statuses.filter((candidate) => candidate !== rule);
    }
    return rule.status;
  }

  drip(method: string, path: string): DripRule | null {
    return (
      this.state.drips.find(
        (rule) => (rule.method === null || rule.method === method) && pathMatches(rule.path, path),
      ) ?? null
    );
  }

  /** Drip answers now open, and how many were served in all. */
  dripCounts(): { open: number; served: number } {
    return { ...this.drips };
  }

  /**
   * Answers 200 text/plain and writes "<answer> <line>\n" every interval until the client goes; `answer` counts
   * the drip answers of this server from 1, so a reader can tell whose lines it got.
   */
  serveDrip(req: IncomingMessage, res: ServerResponse, rule: DripRule): Promise<void> {
    this.drips.served += 1;
    this.drips.open += 1;
    const answer = this.drips.served;
    let line = 0;
    res.writeHead(200, { 'Content-Type': 'text/plain; charset=utf-8', 'Cache-Control': 'no-store' });
    const write = () => {
      line += 1;
      if (!res.writableEnded && !res.destroyed) res.write(`${answer} ${line}\n`);
    };
    write();
    const timer = setInterval(write, rule.intervalMs);
    return new Promise<void>((resolve) => {
      req.socket.once('close', () => {
        clearInterval(timer);
        this.drips.open -= 1;
        resolve();
      });
    });
  }

  stalls(method: string, path: string): boolean {
    return this.state.stalls.some(
      (rule) => (rule.method === null || rule.method === method) && pathMatches(rule.path, path),
    );
  }
}

function integer(value: unknown, name: string, min: number, max: number): number {
  if (typeof value !== 'number' || !Number.isInteger(value) || value < min || value > max) {
    throw problems.invalid(`"${name}" must be an integer between ${min} and ${max}.`);
  }
  return value;
}

function list(value: unknown, name: string): JsonObject[] {
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value) || !value.every(isObject)) throw problems.invalid(`"${name}" must be an array of objects.`);
  return value as JsonObject[];
}
