/**
 * The scripted agent's plan for one message. Plans are pure and deterministic: the same text and attachments
 * always give the same steps, so tests can rely on every reply.
 */

import { SANDBOX_PROBE_HTML, TIP_CALCULATOR_HTML } from './apps.ts';
import { revisedAppSteps } from './revisedApp.ts';
import { sampleDocumentSteps } from './sampleDocuments.ts';

export interface PermissionAction {
  name: string;
  app?: string;
  category: 'read' | 'write' | 'send' | 'delete' | 'share' | 'pay' | 'unknown';
  scope: { hostname?: string; recipient?: string; account?: string };
  can_remember: boolean;
}

export interface PlannedFile {
  filename: string;
  media_type: string;
  title: string | null;
  /** Text, or the bytes of a binary file. */
  content: string | Uint8Array;
}

export type Step =
  | { kind: 'text'; text: string }
  | { kind: 'status'; text: string }
  | {
      kind: 'tool';
      name: string;
      arguments: Record<string, unknown>;
      preview: string;
      /** When set, the call waits for the user's decision before it runs. */
      approval?: PermissionAction;
      file?: PlannedFile;
      /** Platform data the call writes when it succeeds; "app-revision" publishes its file as an app's next version. */
      effect?: 'goal' | 'memory' | 'ideas' | 'app-revision';
      error?: { preview: string; code?: string; app?: string };
    }
  | { kind: 'helper'; label: string; task: string }
  /** A post into the chat outside the run, delivered twice on the stream as the hosted platform may do. */
  | { kind: 'post'; label: string; text: string }
  | { kind: 'fail'; error: string }
  /** Words that are the time each is written, in milliseconds since the epoch. */
  | { kind: 'stamps'; count: number };

export interface Trigger {
  word: string;
  describe: string;
}

export const STAMPED_WORDS = 200;

/** The words (whole words, any case) that add steps to a reply, in the order their steps run. */
export const TRIGGERS: Trigger[] = [
  { word: 'slow', describe: 'pauses ten steps before answering, so an interrupt can land mid-run' },
  {
    word: 'approve',
    describe:
      'sends an e-mail through the Gmail app (tool "composio_execute", action "composio:GMAIL_SEND_EMAIL"), asking for approval unless a permission rule allows or denies it',
  },
  { word: 'helper', describe: 'starts a helper run (tool "delegate") that reports progress and posts a job result' },
  { word: 'retry', describe: 'reads a page (tool "web_fetch") that times out once and answers on the second try' },
  {
    word: 'announce',
    describe: 'posts an announcement into the chat (source "trigger"), delivered twice on the stream',
  },
  {
    word: 'documents',
    describe:
      'writes a PDF, a Word document, a slide deck, a workbook, a picture and a Python file (tool "write_file", one call each) and returns each as an attachment',
  },
  { word: 'file', describe: 'writes "notes.md" (tool "write_file") and returns it as an attachment' },
  { word: 'app', describe: 'builds the interactive tool "tip-calculator.app.html" (tool "create_app")' },
  {
    word: 'sandbox',
    describe:
      'builds the tool "sandbox-probe.app.html" (tool "create_app"), which tries to reach the network, the platform, the app and other tools\' data and saves what it found as its app data',
  },
  {
    word: 'revise',
    describe:
      'writes a revised "tip-calculator.app.html" (tool "update_app", titled "Tip calculator (revised)", on a blue background) and publishes it as the next version of the app of the earlier tip calculator',
  },
  { word: 'chart', describe: 'answers with the interactive answer "savings.ui.json" (tool "create_answer")' },
  { word: 'remember', describe: 'saves the message as a memory (tool "memory_write")' },
  { word: 'goal', describe: 'sets a goal titled after the message (tool "set_goal")' },
  { word: 'ideas', describe: 'suggests three ideas (tool "suggest_ideas")' },
  {
    word: 'stamps',
    describe: `streams ${STAMPED_WORDS} more words, each the time it is written in milliseconds since the epoch, so a benchmark can time every word on its way to the screen`,
  },
  { word: 'fail', describe: 'runs a command that fails (tool "run_command") and ends the run with an error' },
];

export const RUN_FAILURE = 'The agent could not finish this task.';

export function words(text: string): Set<string> {
  return new Set(text.toLowerCase().match(/[a-z]+/g) ?? []);
}

function echo(text: string, attachments: number): string {
  const trimmed = text.trim().replace(/\s+/g, ' ');
  const quoted = trimmed.length > 120 ? `${trimmed.slice(0, 119)}…` : trimmed;
  const files = attachments === 0 ? '' : ` with ${attachments} attachment${attachments === 1 ? '' : 's'}`;
  return quoted ? `You said: "${quoted}"${files}.` : `You sent a message${files}.`;
}

const ANSWER = {
  version: 1,
  title: 'Savings plan',
  fallback: 'Saving 200 each month for 12 months gives 2,400.',
  inputs: [
    { kind: 'number', id: 'monthly', label: 'Monthly saving', value: 200, min: 0, max: 10000, step: 10 },
    { kind: 'number', id: 'months', label: 'Months', value: 12, min: 1, max: 120, step: 1 },
  ],
  blocks: [
    {
      type: 'metrics',
      items: [{ label: 'Total saved', value: { op: 'multiply', args: [{ input: 'monthly' }, { input: 'months' }] } }],
    },
  ],
};

/** The steps of the reply to one message. */
export function planReply(text: string, attachmentCount: number): Step[] {
  const said = words(text);
  const steps: Step[] = [{ kind: 'text', text: echo(text, attachmentCount) }];
  if (said.has('slow')) {
    for (let i = 1; i <= 10; i++) steps.push({ kind: 'status', text: `Thinking (${i} of 10)` });
  }
  if (said.has('stamps')) steps.push({ kind: 'stamps', count: STAMPED_WORDS });
  if (said.has('approve')) {
    steps.push({
      kind: 'tool',
      name: 'composio_execute',
      arguments: {
        tool: 'GMAIL_SEND_EMAIL',
        input: {
          to: 'alex@example.com',
          subject: 'Hello from Lumaro',
          body: 'This message was sent by the development agent.',
        },
      },
      preview: 'Sent the e-mail to alex@example.com.',
      approval: {
        name: 'composio:GMAIL_SEND_EMAIL',
        app: 'gmail',
        category: 'send',
        scope: { recipient: 'alex@example.com' },
        can_remember: true,
      },
    });
  }
  if (said.has('helper')) {
    steps.push({
      kind: 'helper',
      label: 'Research helper',
      task: 'Collect three facts about the request. Report them briefly.',
    });
  }
  if (said.has('retry')) {
    const page = { url: 'https://example.com/news' };
    steps.push({
      kind: 'tool',
      name: 'web_fetch',
      arguments: page,
      preview: '',
      error: { preview: '[error] The page did not answer in time.', code: 'timeout' },
    });
    steps.push({ kind: 'tool', name: 'web_fetch', arguments: page, preview: 'Read the page "Example news".' });
  }
  if (said.has('announce')) {
    steps.push({ kind: 'post', label: 'Announcements', text: 'A new announcement for this conversation.' });
  }
  if (said.has('file')) {
    steps.push({
      kind: 'tool',
      name: 'write_file',
      arguments: { path: 'notes.md' },
      preview: 'Wrote notes.md',
      file: {
        filename: 'notes.md',
        media_type: 'text/markdown',
        title: 'Notes',
        content: `# Notes\n\n${echo(text, attachmentCount)}\n`,
      },
    });
  }
  if (said.has('documents')) steps.push(...sampleDocumentSteps());
  if (said.has('app')) {
    steps.push({
      kind: 'tool',
      name: 'create_app',
      arguments: { title: 'Tip calculator' },
      preview: 'Built the tip calculator',
      file: {
        filename: 'tip-calculator.app.html',
        media_type: 'text/html',
        title: 'Tip calculator',
        content: TIP_CALCULATOR_HTML,
      },
    });
  }
  if (said.has('sandbox')) {
    steps.push({
      kind: 'tool',
      name: 'create_app',
      arguments: { title: 'Sandbox probe' },
      preview: 'Built the sandbox probe',
      file: {
        filename: 'sandbox-probe.app.html',
        media_type: 'text/html',
        title: 'Sandbox probe',
        content: SANDBOX_PROBE_HTML,
      },
    });
  }
  if (said.has('revise')) steps.push(...revisedAppSteps());
  if (said.has('chart')) {
    steps.push({
      kind: 'tool',
      name: 'create_answer',
      arguments: { title: 'Savings plan' },
      preview: 'Made an interactive savings plan',
      file: {
        filename: 'savings.ui.json',
        media_type: 'application/vnd.orvanel.ui+json',
        title: 'Savings plan',
        content: JSON.stringify(ANSWER, null, 2),
      },
    });
  }
  if (said.has('remember')) {
    steps.push({
      kind: 'tool',
      name: 'memory_write',
      arguments: { kind: 'topic', title: echo(text, 0) },
      preview: 'Saved to memory',
      effect: 'memory',
    });
  }
  if (said.has('goal')) {
    steps.push({
      kind: 'tool',
      name: 'set_goal',
      arguments: { title: text.trim().slice(0, 120) },
      preview: 'Goal set',
      effect: 'goal',
    });
  }
  if (said.has('ideas')) {
    steps.push({
      kind: 'tool',
      name: 'suggest_ideas',
      arguments: { count: 3 },
      preview: 'Suggested 3 ideas',
      effect: 'ideas',
    });
  }
  if (said.has('fail')) {
    steps.push({
      kind: 'tool',
      name: 'run_command',
      arguments: { command: 'make release' },
      preview: '',
      error: {
        preview: '[error] Command exited with status 2: make: *** No rule to make target release.',
        code: 'command_failed',
      },
    });
    steps.push({ kind: 'fail', error: RUN_FAILURE });
    return steps;
  }
  steps.push({ kind: 'text', text: 'Done.' });
  return steps;
}

/** The helper run's own script: progress, two tool calls and a written result. */
export function planHelper(task: string): { steps: Step[]; output: string } {
  return {
    steps: [
      { kind: 'status', text: 'Reading sources' },
      { kind: 'tool', name: 'web_search', arguments: { query: task }, preview: 'Found 3 results' },
      { kind: 'status', text: 'Writing the summary' },
      { kind: 'tool', name: 'memory_search', arguments: { query: 'facts' }, preview: 'No related memories' },
    ],
    output: 'Three facts: the sky is blue, water is wet, and this helper is scripted.',
  };
}

/** Stamped words, each made when it is taken, so its value is the time it is sent. */
export function* stampedDeltas(count: number): Generator<string> {
  for (let i = 0; i < count; i++) yield ` ${Date.now()}`;
}

/** Splits text into streamed deltas of one word each (with its leading space). */
export function deltas(text: string): string[] {
  return text.match(/\s*\S+/g) ?? [];
}
