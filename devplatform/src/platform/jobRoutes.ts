import type { App } from '../app.ts';
import type { Db } from '../db/database.ts';
import { Fields, queryInt, readObject } from '../http/body.ts';
import { problems } from '../http/problem.ts';
import type { Router } from '../http/router.ts';
import { newId, now } from '../ids.ts';
import { Documents } from './documents.ts';
import { requireUser } from './guard.ts';
import type { ChatRow, RunRow } from './records.ts';
import { nextRun } from './schedule.ts';
import { createChat, homeChat, requireAgent, requireChat } from './store.ts';

export interface Job {
  kind: 'task' | 'reminder';
  chat_id: string | null;
  id: string;
  name: string;
  schedule: string;
  timezone: string;
  prompt: string;
  enabled: boolean;
  next_run_at: string | null;
  last_run_at: string | null;
  last_status: string;
  created_at: string;
  updated_at: string;
  last_run_id?: string | null;
}

const jobs = (db: Db) => new Documents<Job>(db, 'job');

function timestamp(value: string, name: string): string {
  if (!/^\d{4}-\d{2}-\d{2}T/.test(value) || Number.isNaN(Date.parse(value)))
    throw problems.invalid(`"${name}" must be an ISO date-time.`);
  return new Date(value).toISOString();
}

function knownZone(zone: string): string {
  try {
    new Intl.DateTimeFormat('en-US', { timeZone: zone });
  } catch {
    throw problems.invalid('"timezone" must be an IANA time zone.');
  }
  return zone;
}

function upcoming(job: Pick<Job, 'schedule' | 'enabled' | 'timezone'>, runAt: string | null): string | null {
  if (!job.enabled) return null;
  if (job.schedule === '') return runAt;
  return nextRun(job.schedule, new Date(), job.timezone)?.toISOString() ?? null;
}

/** The job's wire form, with its last run read from the runs it started. */
function wire(db: Db, job: Job) {
  const { last_run_id: lastRunId, ...rest } = job;
  const run = lastRunId
    ? (db.prepare('SELECT * FROM runs WHERE run_id = ?').get(lastRunId) as RunRow | undefined)
    : undefined;
  return {
    ...rest,
    last_status: run ? run.status : job.last_status,
    last_run: run
      ? { run_id: run.run_id, status: run.status, started_at: run.started_at, ended_at: run.ended_at }
      : null,
  };
}

/** Runs a job now: a task works in its side chat (made on first run), a reminder is posted in the home chat. */
export function fire(app: App, userId: string, job: Job): Job {
  const store = jobs(app.db);
  const at = now();
  let next: Job = { ...job, last_run_at: at, updated_at: at };
  let chat: ChatRow;
  if (job.kind === 'reminder') {
    chat = job.chat_id ? requireChat(app.db, userId, job.chat_id) : homeChat(app.db, userId);
    next = { ...next, last_status: 'completed' };
  } else {
    chat = job.chat_id
      ? requireChat(app.db, userId, job.chat_id)
      : createChat(app.db, userId, 'side', job.name.slice(0, 80) || null);
    next = { ...next, chat_id: chat.chat_id, last_status: 'running' };
  }
  if (job.schedule === '')
    next = { ...next, next_run_at: null, enabled: job.kind === 'reminder' ? false : next.enabled };
  else next = { ...next, next_run_at: upcoming(next, null) };
  // The job is saved before its run starts, so that the run's id recorded at its start is not overwritten.
  store.put(userId, job.id, next);
  if (job.kind === 'reminder') {
    app.runtime.post(chat, 'reminder', job.name, job.prompt);
  } else {
    app.runtime.runTask(chat, job.name, job.prompt, (runId) => {
      const current = store.get(userId, job.id);
      if (current) store.put(userId, job.id, { ...current, last_run_id: runId });
    });
  }
  return store.get(userId, job.id)!;
}

/** Fires every enabled job whose time has come. */
export function runDueJobs(app: App): void {
  const rows = app.db.prepare("SELECT user_id, data FROM documents WHERE kind = 'job'").all() as {
    user_id: string;
    data: string;
  }[];
  for (const row of rows) {
    const job = JSON.parse(row.data) as Job;
    if (job.enabled && job.next_run_at !== null && Date.parse(job.next_run_at) <= Date.now())
      fire(app, row.user_id, job);
  }
}

/** Scheduled tasks and reminders. */
export function jobRoutes(app: App, router: Router): void {
  const store = jobs(app.db);
  const agentUser = (ctx: Parameters<typeof requireUser>[1]) => {
    const user = requireUser(app, ctx);
    requireAgent(app.db, user.id);
    return user;
  };
  const requireJob = (userId: string, id: string) => {
    const job = store.get(userId, id);
    if (!job) throw problems.notFound('job.not_found', 'This scheduled item does not exist');
    return job;
  };

  router.get('/v1/agents/jobs', (ctx) => {
    const user = agentUser(ctx);
    const limit = queryInt(ctx.url.searchParams, 'limit', 100, 1, 200);
    const offset = queryInt(ctx.url.searchParams, 'offset', 0, 0, Number.MAX_SAFE_INTEGER);
    const all = store.list(user.id);
    return {
      json: {
        items: all.slice(offset, offset + limit).map((job) => wire(app.db, job)),
        limit,
        offset,
        total: all.length,
      },
    };
  });

  router.post('/v1/agents/jobs', async (ctx) => {
    const user = agentUser(ctx);
    const fields = new Fields(await readObject(ctx.req));
    const kind = fields.optionalString('kind') ?? 'task';
    if (kind !== 'task' && kind !== 'reminder') throw problems.invalid('"kind" must be "task" or "reminder".');
    // An empty text stands for a member that is not given: a task sends "run_at" "", a one-time reminder "schedule" "".
    const schedule = fields.nullableString('schedule', { max: 128 }) || null;
    const runAtText = fields.nullableString('run_at', { max: 64 }) || null;
    if ((schedule === null) === (runAtText === null))
      throw problems.invalid('Give exactly one of "schedule" and "run_at".');
    const runAt = runAtText === null ? null : timestamp(runAtText, 'run_at');
    const at = now();
    const base = {
      kind: kind as Job['kind'],
      chat_id: null,
      id: newId('job'),
      name: fields.optionalString('name', { max: 128 }) ?? '',
      schedule: schedule ?? '',
      timezone: knownZone(fields.optionalString('timezone', { min: 1, max: 64 }) ?? 'UTC'),
      prompt: fields.string('prompt', { min: 1, max: 4000 }),
      enabled: fields.optionalBoolean('enabled') ?? true,
      last_run_at: null,
      last_status: '',
      created_at: at,
      updated_at: at,
    };
    const job: Job = { ...base, next_run_at: upcoming(base, runAt) };
    store.put(user.id, job.id, job);
    return { status: 201, json: wire(app.db, job) };
  });

  router.patch('/v1/agents/jobs/{id}', async (ctx) => {
    const user = agentUser(ctx);
    const job = requireJob(user.id, ctx.params.id!);
    const fields = new Fields(await readObject(ctx.req));
    const next: Job = { ...job, updated_at: now() };
    const name = fields.nullableString('name', { max: 128 });
    if (name !== undefined) next.name = name ?? '';
    const prompt = fields.optionalString('prompt', { min: 1, max: 4000 });
    if (prompt !== undefined) next.prompt = prompt;
    const timezone = fields.nullableString('timezone', { min: 1, max: 64 });
    if (timezone !== undefined) next.timezone = knownZone(timezone ?? 'UTC');
    const enabled = fields.optionalBoolean('enabled');
    if (enabled !== undefined) next.enabled = enabled;
    const chatId = fields.nullableString('chat_id', { min: 1 });
    if (chatId !== undefined) next.chat_id = chatId === null ? null : requireChat(app.db, user.id, chatId).chat_id;
    const schedule = fields.nullableString('schedule', { min: 1, max: 128 });
    const runAt = fields.nullableString('run_at', { min: 1, max: 64 });
    if (schedule !== undefined) next.schedule = schedule ?? '';
    const oneTime =
      runAt === undefined
        ? next.schedule === ''
          ? job.next_run_at
          : null
        : runAt === null
          ? null
          : timestamp(runAt, 'run_at');
    next.next_run_at = upcoming(next, oneTime);
    return { json: wire(app.db, store.put(user.id, job.id, next)) };
  });

  router.delete('/v1/agents/jobs/{id}', (ctx) => {
    const user = agentUser(ctx);
    requireJob(user.id, ctx.params.id!);
    store.delete(user.id, ctx.params.id!);
    return { status: 204 };
  });

  router.post('/v1/agents/jobs/{id}/trigger', (ctx) => {
    const user = agentUser(ctx);
    return { status: 202, json: wire(app.db, fire(app, user.id, requireJob(user.id, ctx.params.id!))) };
  });

  router.post('/v1/agents/jobs/{id}/snooze', async (ctx) => {
    const user = agentUser(ctx);
    const job = requireJob(user.id, ctx.params.id!);
    const runAt = timestamp(new Fields(await readObject(ctx.req)).string('run_at', { min: 1 }), 'run_at');
    if (job.kind !== 'reminder') throw problems.conflict('job.not_reminder', 'Only reminders can be snoozed');
    return {
      json: wire(app.db, store.put(user.id, job.id, { ...job, enabled: true, next_run_at: runAt, updated_at: now() })),
    };
  });

  router.post('/v1/agents/jobs/{id}/complete', (ctx) => {
    const user = agentUser(ctx);
    const job = requireJob(user.id, ctx.params.id!);
    if (job.kind !== 'reminder') throw problems.conflict('job.not_reminder', 'Only reminders can be completed');
    return {
      json: wire(
        app.db,
        store.put(user.id, job.id, {
          ...job,
          enabled: false,
          next_run_at: null,
          last_status: 'completed',
          updated_at: now(),
        }),
      ),
    };
  });
}
