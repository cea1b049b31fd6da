import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { TRIGGERS } from '../src/agent/script.ts';
import { startTestServer } from './helpers.ts';

const readme = readFileSync(new URL('../README.md', import.meta.url), 'utf8');

test('the README lists every route the server serves', async () => {
  const server = await startTestServer();
  try {
    const missing = server.routes.filter((route) => !readme.includes(`\`${route}\``));
    assert.deepEqual(missing, []);
  } finally {
    await server.dispose();
  }
});

test("the README documents every word of the agent's script", () => {
  const missing = TRIGGERS.filter((trigger) => !readme.includes(`| \`${trigger.word}\` |`));
  assert.deepEqual(
    missing.map((trigger) => trigger.word),
    [],
  );
});
