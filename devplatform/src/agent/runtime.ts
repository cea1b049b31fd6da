import { transaction, type Db } from '../db/database.ts';
import { newId, newRequestId, now } from '../ids.ts';
import type { EventBus } from '../platform/eventBus.ts';
import { notify } from '../platform/notifications.ts';
import { effectFor } from '../platform/permissions.ts';
import { addGoal } from '../platform/goalRoutes.ts';
import { suggestIdeas } from '../platform/ideaRoutes.ts';
import { reviseApp } from '../platform/generatedApps.ts';
import { addMemory } from '../platform/memoryRoutes.ts';
import { attachmentWire, type AttachmentRow, type ChatRow, type RequestRow } from '../platform/records.ts';
import { ApprovalDesk } from './approvalDesk.ts';
import { Journal } from './journal.ts';
import { greeting, identitySteps } from './identity.ts';
import { RunProgress, type TextSoFar, type Unfinished } from './runProgress.ts';
import { deltas, planHelper, planReply, stampedDeltas, type Step } from './script.ts';

export interface RuntimeOptions {
  stepMs: number;
  approvalTtlMs: number;
}

export { GREETING } from './identity.ts';

class Interrupted extends Error {
  constructor() {
    super('interrupted');
  }
}

/** One queued reply: to a user's message, or (without a request) a greeting the agent starts itself. */
interface Job {
  request: RequestRow | null;
  steps: Step[];
  source?: 'chat' | 'task';
  label?: string | null;
  onStart?: (runId: string) => void;
  /** A run an earlier process began: it carries on where that one was cut short. */
  resume?: Unfinished;
}

interface ActiveRun {
  runId: string;
  controller: AbortController;
}

/** The scripted agent: answers each accepted message, one at a time per chat, through the event stream. */
export class AgentRuntime {
  readonly approvals: ApprovalDesk;
  private readonly journal: Journal;
  private readonly progress: RunProgress;
  private readonly queues = new Map<string, Job[]>();
  private readonly active = new Map<string, ActiveRun>();
  /** Each chat's answering of its queue, while it runs. */
  private readonly drains = new Map<string, Promise<void>>();
  private readonly helpers = new Map<string, { runId: string; controller: AbortController; done: Promise<void> }>();
  private readonly work = new Set<Promise<void>>();
  private closed = false;

  constructor(
    private readonly db: Db,
    bus: EventBus,
    private readonly options: RuntimeOptions,
  ) {
    this.journal = new Journal(db, bus);
    this.progress = new RunProgress(db);
    this.approvals = new ApprovalDesk(db, this.journal, options.approvalTtlMs);
  }

  /**
   * Settles what an earlier process left unfinished: replies cut short between steps or inside a text carry on,
   * other runs are stopped, its queue is unanswered and its approvals expired.
   */
  recover(): void {
    const at = now();
    const unfinished = this.progress.unfinished();
    this.db
      .prepare(
        `UPDATE runs SET status = 'stopped', error = 'interrupted', ended_at = ?
         WHERE status = 'running' AND run_id NOT IN (SELECT run_id FROM run_progress WHERE in_step = 0)`,
      )
      .run(at);
    this.progress.forgetEnded();
    for (const run of unfinished) this.carryOn(run);
    this.db
      .prepare(
        "UPDATE requests SET status = 'unanswered', error = 'The platform restarted before answering.' WHERE status = 'queued'",
      )
      .run();
    this.approvals.expireOrphans();
  }

  /**
   * Accepts a message. A client identifier already used in this chat returns the earlier request and delivers
   * nothing again.
   */
  accept(
    chat: ChatRow,
    text: string,
    attachmentIds: string[],
    clientId: string | null,
  ): { request: RequestRow; duplicate: boolean } {
    if (clientId !== null) {
      const existing = this.db
        .prepare('SELECT * FROM requests WHERE chat_id = ? AND client_id = ?')
        .get(chat.chat_id, clientId) as RequestRow | undefined;
      if (existing) return { request: existing, duplicate: true };
    }
    const request: RequestRow = {
      request_id: newRequestId(),
      user_id: chat.user_id,
      chat_id: chat.chat_id,
      client_id: clientId,
      text,
      attachment_ids: JSON.stringify(attachmentIds),
      status: 'queued',
      run_id: null,
      input_entry_id: null,
      source: 'chat',
      label: null,
      error: '',
      created_at: now(),
    };
    this.db
      .prepare(
        `INSERT INTO requests (request_id, user_id, chat_id, client_id, text, attachment_ids, status, run_id, input_entry_id,
           source, label, error, created_at)
         VALUES (@request_id, @user_id, @chat_id, @client_id, @text, @attachment_ids, @status, @run_id, @input_entry_id,
           @source, @label, @error, @created_at)`,
      )
      .run(request);
    if (chat.kind === 'side' && chat.title === null && text.trim() !== '') {
      this.db
        .prepare('UPDATE chats SET title = ? WHERE chat_id = ?')
        .run(text.trim().replace(/\s+/g, ' ').slice(0, 80), chat.chat_id);
    }
    this.emitRequest(request);
    this.enqueue(chat, {
      request,
      steps: [...planReply(text, attachmentIds.length), ...identitySteps(this.db, chat.user_id, text)],
    });
    return { request, duplicate: false };
  }

  private carryOn(run: Unfinished): void {
    const chat = this.db.prepare('SELECT * FROM chats WHERE chat_id = ?').get(run.chatId) as ChatRow | undefined;
    const request =
      run.job.requestId === null
        ? null
        : ((this.db.prepare('SELECT * FROM requests WHERE request_id = ?').get(run.job.requestId) as
            RequestRow | undefined) ?? null);
    if (!chat) {
      this.journal.endRun(run.runId, 'interrupted', null, run.entryIds);
      this.progress.end(run.runId);
      return;
    }
    const { steps, source, label } = run.job;
    this.enqueue(chat, { request, steps, source, label, resume: run });
  }

  /** Queues a greeting from the agent in a chat. */
  greet(chat: ChatRow): void {
    this.enqueue(chat, { request: null, steps: [{ kind: 'text', text: greeting(this.db, chat.user_id) }] });
  }

  /**
   * Stores a past conversation of `count` entries, a question and its answer in turn, ten minutes apart and
   * ending now, so that long histories can be tried without running every reply.
   */
  seedHistory(chat: ChatRow, count: number): void {
    const end = Date.now();
    transaction(this.db, () => {
      for (let i = 0; i < count; i++) {
        const at = new Date(end - (count - i) * 10 * 60_000).toISOString();
        const user = i % 2 === 0;
        const content = user
          ? `Question ${i / 2 + 1}: what should I look at next?`
          : `Answer ${(i + 1) / 2}: here is a **short** reply with a [link](https://example.com/${i}) and a list:\n\n- one\n- two`;
        this.journal.addEntry(chat, { role: user ? 'user' : 'assistant', content, runId: null, at });
      }
    });
  }

  /** Queues a scheduled task's run (source "task") that works on the prompt in the chat. */
  runTask(chat: ChatRow, label: string, prompt: string, onStart?: (runId: string) => void): void {
    this.enqueue(chat, { request: null, steps: planReply(prompt, 0), source: 'task', label, onStart });
  }

  /** Posts a message into a chat outside any run (reminders, app triggers). */
  post(chat: ChatRow, source: string, label: string | null, text: string, deliveries = 1): string {
    const entryId = this.journal.addEntry(chat, {
      role: 'custom',
      customType: 'post',
      content: text,
      runId: null,
      source,
      label,
    });
    for (let delivery = 0; delivery < deliveries; delivery++) {
      this.journal.emit(chat.user_id, {
        type: 'post',
        chat_id: chat.chat_id,
        run_id: null,
        id: entryId,
        source,
        label,
        text,
        attachments: [],
      });
    }
    return entryId;
  }

  /**
   * Interrupts the running replies of these chats, forgets their queued messages and resolves once each reply has
   * written its end (a reply cut short keeps its text), so that the chats can go.
   */
  async stopChats(chatIds: string[]): Promise<void> {
    this.interruptChats(chatIds);
    await Promise.allSettled(chatIds.flatMap((chatId) => this.drains.get(chatId) ?? []));
  }

  private interruptChats(chatIds: string[]): void {
    for (const chatId of chatIds) {
      const forgotten = this.queues.get(chatId) ?? [];
      this.queues.delete(chatId);
      this.interrupt(chatId);
      for (const job of forgotten) if (job.request) this.leaveUnanswered(job.request);
    }
  }

  /** A queued message that will not be answered: its sender is told so. */
  private leaveUnanswered(request: RequestRow): void {
    const error = 'The conversation was interrupted before this message was answered.';
    this.db
      .prepare("UPDATE requests SET status = 'unanswered', error = ? WHERE request_id = ? AND status = 'queued'")
      .run(error, request.request_id);
    this.emitRequest({ ...request, status: 'unanswered', error });
  }

  private enqueue(chat: ChatRow, job: Job): void {
    const queue = this.queues.get(chat.chat_id) ?? [];
    queue.push(job);
    this.queues.set(chat.chat_id, queue);
    if (this.active.has(chat.chat_id)) return;
    const drained: Promise<void> = this.drain(chat).finally(() => {
      if (this.drains.get(chat.chat_id) === drained) this.drains.delete(chat.chat_id);
    });
    this.drains.set(chat.chat_id, drained);
    this.track(drained);
  }

  /** Stops the chat's running reply, if any. */
  interrupt(chatId: string): boolean {
    const run = this.active.get(chatId);
    if (!run) return false;
    run.controller.abort(new Interrupted());
    return true;
  }

  /** Stops a running helper. Returns false when the helper is unknown or already finished. */
  stopHelper(helperId: string): boolean {
    const helper = this.helpers.get(helperId);
    if (!helper) return false;
    helper.controller.abort(new Interrupted());
    return true;
  }

  /** Aborts every run and waits until each has written its end. */
  async close(): Promise<void> {
    this.closed = true;
    this.queues.clear();
    for (const run of this.active.values()) run.controller.abort(new Interrupted());
    for (const helper of this.helpers.values()) helper.controller.abort(new Interrupted());
    await Promise.allSettled([...this.work]);
    this.approvals.close();
  }

  /** Resolves when all current work has finished (used by tests to wait for quiet). */
  async idle(): Promise<void> {
    while (this.work.size > 0) await Promise.allSettled([...this.work]);
  }

  private track(promise: Promise<void>): void {
    const tracked = promise.catch((error) => {
      process.stderr.write(`agent run failed unexpectedly: ${(error as Error).message}\n`);
    });
    this.work.add(tracked);
    void tracked.finally(() => this.work.delete(tracked));
  }

  private emitRequest(request: RequestRow): void {
    this.journal.emit(request.user_id, {
      type: 'request_state',
      request_id: request.request_id,
      chat_id: request.chat_id,
      run_id: request.run_id,
      input_entry_id: request.input_entry_id,
      source: request.source,
      label: request.label,
      error: request.error,
      status: request.status,
    });
  }

  /** Answers the chat's queued jobs one after another; the queue is read afresh each time, as it may be replaced. */
  private async drain(chat: ChatRow): Promise<void> {
    while (!this.closed) {
      const queue = this.queues.get(chat.chat_id);
      const job = queue?.shift();
      if (!job) {
        if (queue) this.queues.delete(chat.chat_id);
        return;
      }
      const current = this.db.prepare('SELECT * FROM chats WHERE chat_id = ?').get(chat.chat_id) as ChatRow | undefined;
      if (!current) {
        this.queues.delete(chat.chat_id);
        return;
      }
      const controller = new AbortController();
      const runId = job.resume?.runId ?? newId('run');
      this.active.set(chat.chat_id, { runId, controller });
      try {
        await this.reply(current, job, runId, controller.signal);
      } finally {
        this.active.delete(chat.chat_id);
      }
    }
  }

  private pause(signal: AbortSignal, ms = this.options.stepMs): Promise<void> {
    return new Promise((resolve, reject) => {
      if (signal.aborted) return reject(new Interrupted());
      const timer = setTimeout(() => {
        signal.removeEventListener('abort', onAbort);
        resolve();
      }, ms);
      const onAbort = () => {
        clearTimeout(timer);
        reject(new Interrupted());
      };
      signal.addEventListener('abort', onAbort, { once: true });
    });
  }

  private async reply(chat: ChatRow, job: Job, runId: string, signal: AbortSignal): Promise<void> {
    const userId = chat.user_id;
    const request = job.request;
    const source = job.source ?? 'chat';
    const label = job.label ?? null;
    const resume = job.resume;
    if (!resume) this.begin(chat, job, runId, source, label);

    const base = { chat_id: chat.chat_id, run_id: runId };
    const entryIds = [...(resume?.entryIds ?? [])];
    this.journal.emit(userId, { type: 'run_start', ...base, source, label, task: null, helper_id: null });
    let error = '';
    try {
      for (let index = resume?.next ?? 0; index < job.steps.length; index++) {
        const step = job.steps[index]!;
        await this.pause(signal);
        const text = index === resume?.next ? resume.text : null;
        if (text === null) this.progress.step(runId, index, step.kind === 'text' || step.kind === 'stamps');
        const failure = await this.runStep(chat, runId, request?.request_id ?? null, step, entryIds, signal, text);
        this.progress.stepDone(runId, index, entryIds);
        if (failure !== null) {
          error = failure;
          break;
        }
      }
      await this.pause(signal);
    } catch (caught) {
      if (!(caught instanceof Interrupted)) throw caught;
      error = 'interrupted';
    }
    this.journal.endRun(runId, error, null, entryIds);
    this.progress.end(runId);
    if (error !== 'interrupted') {
      const firstText = job.steps.find((step) => step.kind === 'text');
      notify(this.db, userId, {
        kind: 'reply',
        chat_id: chat.chat_id,
        message_id: entryIds.at(-1) ?? null,
        approval_id: null,
        title: error === '' ? 'Your agent replied' : 'Your agent ran into a problem',
        body: error === '' ? (firstText?.kind === 'text' ? firstText.text : '') : error,
      });
    }
    this.journal.emit(userId, { type: 'run_end', ...base, error, output: null });
    this.journal.emit(userId, { type: 'run_persisted', ...base, entry_ids: entryIds, source, label, error });
  }

  /** Records a new run, its progress and the message it answers. */
  private begin(chat: ChatRow, job: Job, runId: string, source: 'chat' | 'task', label: string | null): void {
    const request = job.request;
    this.journal.startRun(chat, runId, source, { requestId: request?.request_id, label });
    this.progress.begin(runId, { requestId: request?.request_id ?? null, steps: job.steps, source, label });
    job.onStart?.(runId);
    if (request) {
      const files = (JSON.parse(request.attachment_ids) as string[])
        .map((id) => this.db.prepare('SELECT * FROM attachments WHERE id = ?').get(id) as AttachmentRow | undefined)
        .filter((row): row is AttachmentRow => row !== undefined)
        .map(attachmentWire);
      const inputEntryId = this.journal.addEntry(chat, {
        role: 'user',
        content: request.text,
        runId,
        requestId: request.request_id,
        attachments: files.length > 0 ? files : null,
      });
      this.db
        .prepare("UPDATE requests SET status = 'assigned', run_id = ?, input_entry_id = ? WHERE request_id = ?")
        .run(runId, inputEntryId, request.request_id);
      this.emitRequest({ ...request, status: 'assigned', run_id: runId, input_entry_id: inputEntryId });
    }
  }

  /** Streams a reply's text word by word, then stores it as one entry. */
  private async streamText(
    chat: ChatRow,
    runId: string,
    requestId: string | null,
    pieces: Iterable<string>,
    entryIds: string[],
    signal: AbortSignal,
    resumed: TextSoFar | null,
  ): Promise<void> {
    const base = { chat_id: chat.chat_id, run_id: runId };
    const segmentId = resumed?.segmentId ?? newId('seg', 6);
    let content = resumed?.content ?? '';
    let sent = 0;
    const store = () => {
      const entryId = this.journal.addEntry(chat, { role: 'assistant', content, runId, requestId });
      entryIds.push(entryId);
      this.journal.emit(chat.user_id, { type: 'response_end', ...base, segment_id: segmentId, entry_id: entryId });
    };
    try {
      for (const delta of pieces) {
        // A carried-on text skips what the cut-short process already sent.
        if (sent++ < (resumed?.sent ?? 0)) continue;
        content += delta;
        // Stored before it is sent: a crash before the store loses the word for no one (the carried-on run sends it),
        // and one after it leaves it in the stored reply, which replaces what the reader saw.
        this.progress.text(runId, { segmentId, content, sent });
        this.journal.emit(chat.user_id, { type: 'text_delta', ...base, segment_id: segmentId, delta });
        await this.pause(signal);
      }
    } catch (caught) {
      // A reply stopped mid-text keeps what the reader has already seen.
      if (caught instanceof Interrupted && content !== '') store();
      throw caught;
    }
    store();
  }

  /** Runs one step; returns the run's failure text when the step ends the run with an error. */
  private async runStep(
    chat: ChatRow,
    runId: string,
    requestId: string | null,
    step: Step,
    entryIds: string[],
    signal: AbortSignal,
    text: TextSoFar | null,
  ): Promise<string | null> {
    const userId = chat.user_id;
    const base = { chat_id: chat.chat_id, run_id: runId };
    switch (step.kind) {
      case 'text':
        await this.streamText(chat, runId, requestId, deltas(step.text), entryIds, signal, text);
        return null;
      case 'stamps':
        await this.streamText(chat, runId, requestId, stampedDeltas(step.count), entryIds, signal, text);
        return null;
      case 'status':
        this.journal.emit(userId, { type: 'run_status', ...base, text: step.text });
        return null;
      case 'fail':
        return step.error;
      case 'post':
        this.post(chat, 'trigger', step.label, step.text, 2);
        return null;
      case 'helper': {
        const helperId = newId('hlp', 6);
        const args = { label: step.label, task: step.task };
        const toolCallId = this.startTool(chat, runId, requestId, 'delegate', args, entryIds);
        this.startHelper(chat, helperId, step.label, step.task);
        await this.pause(signal);
        this.endTool(
          chat,
          runId,
          requestId,
          toolCallId,
          'delegate',
          false,
          `Started ${step.label} (helper id ${helperId})`,
          [],
          null,
          entryIds,
        );
        return null;
      }
      case 'tool': {
        const toolCallId = this.startTool(chat, runId, requestId, step.name, step.arguments, entryIds);
        const effect = step.approval
          ? effectFor(this.db, userId, step.approval.name, step.approval.category, step.approval.scope)
          : 'allow';
        if (effect === 'deny') {
          await this.pause(signal);
          const preview = '[error] Your permission rules do not allow this action.';
          this.endTool(chat, runId, requestId, toolCallId, step.name, true, preview, [], 'permission_denied', entryIds);
          return null;
        }
        if (step.approval && effect === 'ask') {
          this.journal.emit(userId, { type: 'run_status', ...base, text: 'Waiting for your approval' });
          const outcome = await this.approvals.request(
            chat,
            runId,
            toolCallId,
            step.name,
            step.arguments,
            step.approval,
            signal,
          );
          if (signal.aborted) throw new Interrupted();
          if (outcome !== 'approved') {
            const preview =
              outcome === 'denied' ? '[error] The user denied this action.' : '[error] The approval request expired.';
            this.endTool(
              chat,
              runId,
              requestId,
              toolCallId,
              step.name,
              true,
              preview,
              [],
              `approval_${outcome}`,
              entryIds,
            );
            return null;
          }
        }
        await this.pause(signal);
        if (step.error) {
          this.endTool(
            chat,
            runId,
            requestId,
            toolCallId,
            step.name,
            true,
            step.error.preview,
            [],
            step.error.code ?? null,
            entryIds,
          );
          return null;
        }
        const attachments = step.file ? [this.journal.addFile(chat, step.file)] : [];
        if (step.effect === 'goal') addGoal(this.db, userId, chat.chat_id, String(step.arguments.title), null);
        if (step.effect === 'ideas') suggestIdeas(this.db, userId);
        if (step.effect === 'app-revision') reviseApp(this.db, userId, attachments[0]!.id);
        if (step.effect === 'memory') {
          const title = String(step.arguments.title).slice(0, 160);
          addMemory(this.db, userId, { kind: 'topic', title, summary: title, details: '', origin: 'agent' });
        }
        this.endTool(chat, runId, requestId, toolCallId, step.name, false, step.preview, attachments, null, entryIds);
        return null;
      }
    }
  }

  private startTool(
    chat: ChatRow,
    runId: string,
    requestId: string | null,
    name: string,
    args: Record<string, unknown>,
    entryIds: string[],
  ): string {
    const toolCallId = newId('call', 8);
    this.journal.startStep(runId, toolCallId, name, args);
    entryIds.push(
      this.journal.addEntry(chat, {
        role: 'assistant',
        content: '',
        runId,
        requestId,
        toolCalls: [{ id: toolCallId, type: 'function', function: { name, arguments: JSON.stringify(args) } }],
      }),
    );
    this.journal.emit(chat.user_id, {
      type: 'tool_start',
      chat_id: chat.chat_id,
      run_id: runId,
      tool_call_id: toolCallId,
      name,
      arguments: args as never,
    });
    return toolCallId;
  }

  private endTool(
    chat: ChatRow,
    runId: string,
    requestId: string | null,
    toolCallId: string,
    name: string,
    isError: boolean,
    preview: string,
    attachments: ReturnType<typeof attachmentWire>[],
    errorCode: string | null,
    entryIds: string[],
  ): void {
    this.journal.endStep(runId, toolCallId, isError, preview);
    entryIds.push(
      this.journal.addEntry(chat, {
        role: 'toolResult',
        content: preview,
        runId,
        requestId,
        toolCallId,
        isError,
        name,
        attachments: attachments.length > 0 ? attachments : null,
        errorCode,
      }),
    );
    this.journal.emit(chat.user_id, {
      type: 'tool_end',
      chat_id: chat.chat_id,
      run_id: runId,
      tool_call_id: toolCallId,
      is_error: isError,
      preview,
      attachments,
      error_code: errorCode,
      app: null,
    });
  }

  private startHelper(chat: ChatRow, helperId: string, label: string, task: string): void {
    const controller = new AbortController();
    const runId = newId('run');
    const done = this.helperRun(chat, runId, helperId, label, task, controller.signal).finally(() =>
      this.helpers.delete(helperId),
    );
    this.helpers.set(helperId, { runId, controller, done });
    this.track(done);
  }

  private async helperRun(
    chat: ChatRow,
    runId: string,
    helperId: string,
    label: string,
    task: string,
    signal: AbortSignal,
  ): Promise<void> {
    const userId = chat.user_id;
    const base = { chat_id: chat.chat_id, run_id: runId };
    this.journal.startRun(chat, runId, 'job', { label, task, helperId });
    this.journal.emit(userId, { type: 'run_start', ...base, source: 'job', label, task, helper_id: helperId });
    const plan = planHelper(task);
    let error = '';
    let output: string | null = null;
    try {
      for (const step of plan.steps) {
        await this.pause(signal, this.options.stepMs * 3);
        if (step.kind === 'status') {
          this.journal.emit(userId, { type: 'run_status', ...base, text: step.text });
        } else if (step.kind === 'tool') {
          const toolCallId = newId('call', 8);
          this.journal.startStep(runId, toolCallId, step.name, step.arguments);
          this.journal.emit(userId, {
            type: 'tool_start',
            ...base,
            tool_call_id: toolCallId,
            name: step.name,
            arguments: step.arguments as never,
          });
          await this.pause(signal, this.options.stepMs * 3);
          this.journal.endStep(runId, toolCallId, false, step.preview);
          this.journal.emit(userId, {
            type: 'tool_end',
            ...base,
            tool_call_id: toolCallId,
            is_error: false,
            preview: step.preview,
            attachments: [],
          });
        }
      }
      output = plan.output;
    } catch (caught) {
      if (!(caught instanceof Interrupted)) throw caught;
      error = 'interrupted';
    }
    const entryIds: string[] = [];
    if (error === '') {
      entryIds.push(
        this.journal.addEntry(chat, {
          role: 'custom',
          customType: 'job-result',
          content: output ?? '',
          runId,
          source: 'job',
          label,
        }),
      );
    }
    this.journal.endRun(runId, error, output, entryIds);
    if (error === '') {
      notify(this.db, userId, {
        kind: 'task',
        chat_id: chat.chat_id,
        message_id: entryIds[0] ?? null,
        approval_id: null,
        title: label,
        body: output ?? '',
      });
    }
    this.journal.emit(userId, { type: 'run_end', ...base, error, output });
    this.journal.emit(userId, { type: 'run_persisted', ...base, entry_ids: entryIds, source: 'job', label, error });
  }
}
