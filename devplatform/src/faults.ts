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

/** A rule that keeps matching requests waiting until the test releases them, then handles them as usual. */
export interface HoldRule {
  method: string | null;
  path: string;
  /** How many matching requests are still held; null means every one. */
  remaining: number | null;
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
  holds: HoldRule[];
}

function empty(): FaultState {
  return { latencyMs: 0, streamDropAfter: null, statuses: [], stalls: [], drips: [], holds: [] };
}

type CountedRule = { method: string | null; path: string; remaining: number | null };

/** The first rule that matches the request, and the rules left once a counted one has spent a use. */
function spend<R extends CountedRule>(rules: R[], method: string, path: string): { rule: R | null; rest: R[] } {
  const rule = rules.find(
    (candidate) => (candidate.method === null || candidate.method === method) && pathMatches(candidate.path, path),
  );
  if (!rule || rule.remaining === null) return { rule: rule ?? null, rest: rules };
  rule.remaining -= 1;
  return { rule, rest: rule.remaining <= 0 ? rules.filter((candidate) => candidate !== rule) : rules };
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
  private held: (() => void)[] = [];

  snapshot(): FaultState {
    return structuredClone(this.state);
  }

  reset(): void {
    this.state = empty();
    this.release();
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
      return {
        ...target(item),
        status,
        remaining: counted(item.raw('times'), `statuses[${index}].times`),
      };
    });
    next.stalls = list(fields.raw('stalls'), 'stalls').map((rule, index) => {
      const item = new Fields(rule, `stalls[${index}]`);
      return target(item);
    });
    next.drips = list(fields.raw('drips'), 'drips').map((rule, index) => {
      const item = new Fields(rule, `drips[${index}]`);
      return {
        ...target(item),
        intervalMs: integer(item.raw('interval_ms'), `drips[${index}].interval_ms`, 1, 60_000),
      };
    });
    next.holds = list(fields.raw('holds'), 'holds').map((rule, index) => {
      const item = new Fields(rule, `holds[${index}]`);
      return {
        ...target(item),
        remaining: counted(item.raw('times'), `holds[${index}].times`),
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
    const { rule, rest } = spend(this.state.statuses, method, path);
    this.state.statuses = rest;
    return rule?.status ?? null;
  }

  /** Waits while a hold rule keeps this request, until `release`; spends one use of a counted rule. */
  async hold(method: string, path: string): Promise<void> {
    const { rule, rest } = spend(this.state.holds, method, path);
    this.state.holds = rest;
    if (rule) await new Promise<void>((resolve) => this.held.push(resolve));
  }

  /** How many requests a hold keeps waiting now. */
  heldCount(): number {
    return this.held.length;
  }

  /** Lets every held request go on to be handled. */
  release(): void {
    const waiting = this.held;
    this.held = [];
    for (const resume of waiting) resume();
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

/** The method (any when absent) and path pattern a rule matches. */
function target(item: Fields): { method: string | null; path: string } {
  return {
    method: item.optionalString('method', { min: 1 })?.toUpperCase() ?? null,
    path: item.string('path', { min: 1 }),
  };
}

/** A rule's `times`: absent or null for ever, else 1 to 1,000,000 uses. */
function counted(times: unknown, name: string): number | null {
  return times === undefined || times === null ? null : integer(times, name, 1, 1_000_000);
}

function list(value: unknown, name: string): JsonObject[] {
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value) || !value.every(isObject)) throw problems.invalid(`"${name}" must be an array of objects.`);
  return value as JsonObject[];
}
