import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { startServer } from './server.ts';

const packageRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..');

/** The publishable key of the app's development build, which a fresh data file adopts so the two match. */
function developmentPublishableKey(): string | undefined {
  const file = resolve(packageRoot, '..', 'shell', 'config', 'client-configuration.development.json');
  if (!existsSync(file)) return undefined;
  try {
    const key = (JSON.parse(readFileSync(file, 'utf8')) as { supabasePublishableKey?: unknown }).supabasePublishableKey;
    return typeof key === 'string' && key.trim() !== '' ? key : undefined;
  } catch {
    return undefined;
  }
}

function number(value: string | undefined, name: string, fallback: number | undefined): number | undefined {
  if (value === undefined) return fallback;
  const parsed = Number(value);
  if (!Number.isInteger(parsed) || parsed < 0) {
    process.stderr.write(`--${name} must be a non-negative integer\n`);
    process.exit(2);
  }
  return parsed;
}

const { values } = parseArgs({
  options: {
    host: { type: 'string', default: '127.0.0.1' },
    port: { type: 'string', default: '47821' },
    data: { type: 'string', default: resolve(packageRoot, 'data', 'devplatform.sqlite') },
    'test-faults': { type: 'boolean', default: false },
    'token-ttl': { type: 'string' },
    'step-ms': { type: 'string' },
    'approval-ttl-ms': { type: 'string' },
    'provision-ms': { type: 'string' },
    'deletion-ms': { type: 'string' },
    'publishable-key': { type: 'string' },
  },
  strict: true,
});

const dataFile = resolve(values.data!);
mkdirSync(dirname(dataFile), { recursive: true });

const server = await startServer({
  host: values.host!,
  port: number(values.port, 'port', 47821)!,
  dataFile,
  testFaults: values['test-faults']!,
  publishableKey: values['publishable-key'] ?? developmentPublishableKey(),
  options: Object.fromEntries(
    Object.entries({
      accessTokenTtl: number(values['token-ttl'], 'token-ttl', undefined),
      stepMs: number(values['step-ms'], 'step-ms', undefined),
      approvalTtlMs: number(values['approval-ttl-ms'], 'approval-ttl-ms', undefined),
      provisionMs: number(values['provision-ms'], 'provision-ms', undefined),
      deletionMs: number(values['deletion-ms'], 'deletion-ms', undefined),
    }).filter(([, value]) => value !== undefined),
  ),
});

process.stdout.write(
  `devplatform listening on ${server.url} (data: ${dataFile}${values['test-faults'] ? ', test faults on' : ''})\n`,
);

// A development server must not go down on one bad request: report a stray rejection and keep serving.
process.on('unhandledRejection', (reason) => {
  process.stderr.write(`unhandled rejection: ${(reason as Error)?.message ?? String(reason)}\n`);
});

let stopping = false;
for (const signal of ['SIGINT', 'SIGTERM'] as const) {
  process.on(signal, () => {
    if (stopping) return;
    stopping = true;
    process.stdout.write('devplatform stopping\n');
    server.close().then(
      () => process.exit(0),
      (error: Error) => {
        process.stderr.write(`devplatform failed to stop cleanly: ${error.message}\n`);
        process.exit(1);
      },
    );
  });
}
