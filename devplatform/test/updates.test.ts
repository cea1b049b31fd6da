import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { call, startTestServer, type TestServer } from './helpers.ts';

let server: TestServer;
let dir: string;
before(async () => {
  server = await startTestServer();
  dir = mkdtempSync(join(tmpdir(), 'devplatform-updates-'));
});
after(async () => {
  rmSync(dir, { recursive: true, force: true });
  await server.dispose();
});

const hasMinisign = spawnSync('minisign', ['-v']).status === 0;
const hasTar = spawnSync('tar', ['--version']).status === 0;

async function release(mode: string, version = '1.16.35') {
  const published = await call(server, 'PUT', '/__dev/updates', { body: { version, signature: mode } });
  assert.equal(published.status, 200);
  const feed = await call(server, 'GET', '/desktop/stable/latest.json');
  const target = feed.body.platforms['linux-x86_64'];
  const archive = Buffer.from(await (await fetch(target.url)).arrayBuffer());
  const signature = Buffer.from(target.signature, 'base64').toString('utf8');
  const key = (await call(server, 'GET', '/desktop/stable/public-key')).body;
  writeFileSync(join(dir, 'archive.tar.gz'), archive);
  writeFileSync(join(dir, 'archive.tar.gz.minisig'), signature);
  writeFileSync(join(dir, 'key.pub'), key.minisign);
  assert.equal(Buffer.from(key.pubkey, 'base64').toString('utf8'), key.minisign);
  return { feed: feed.body, signature };
}

function verify() {
  return spawnSync(
    'minisign',
    ['-V', '-m', join(dir, 'archive.tar.gz'), '-p', join(dir, 'key.pub'), '-x', join(dir, 'archive.tar.gz.minisig')],
    {
      encoding: 'utf8',
    },
  );
}

test('without a release the feed answers 204', async () => {
  await call(server, 'DELETE', '/__dev/updates');
  assert.equal((await call(server, 'GET', '/desktop/stable/latest.json')).status, 204);
});

test(
  'a published release verifies with minisign and names its version in the trusted comment',
  { skip: !hasMinisign && 'minisign is not installed' },
  async () => {
    const { feed } = await release('valid');
    assert.equal(feed.version, '1.16.35');
    const result = verify();
    assert.equal(result.status, 0, result.stderr);
    assert.match(result.stdout, /version:1\.16\.35/);
  },
);

test('broken signatures are published on request', { skip: !hasMinisign && 'minisign is not installed' }, async () => {
  const cases = [
    { mode: 'corrupt', verifies: false, version: /version:1\.16\.35/ },
    { mode: 'unversioned', verifies: true, version: null },
    { mode: 'mismatched', verifies: true, version: /version:0\.0\.1/ },
  ];
  for (const c of cases) {
    const { signature } = await release(c.mode);
    assert.equal(verify().status === 0, c.verifies, c.mode);
    const trusted = signature.split('\n').find((line) => line.startsWith('trusted comment: '))!;
    if (c.version) assert.match(trusted, c.version, c.mode);
    else assert.doesNotMatch(trusted, /version:/, c.mode);
  }
});

test(
  'the archive is a gzip tar of one application folder with its program',
  { skip: !hasTar && 'tar is not installed' },
  async () => {
    await release('valid', '2.0.0');
    const listing = execFileSync('tar', ['-tvzf', join(dir, 'archive.tar.gz')], { encoding: 'utf8' })
      .trim()
      .split('\n');
    assert.deepEqual(
      listing.map((line) => line.split(/\s+/).at(-1)),
      ['lumaro/', 'lumaro/lumaro', 'lumaro/VERSION'],
    );
    assert.match(listing[1], /^-rwxr-xr-x /);
    const version = execFileSync('tar', ['-xzOf', join(dir, 'archive.tar.gz'), 'lumaro/VERSION'], { encoding: 'utf8' });
    assert.equal(version, '2.0.0\n');
  },
);

test('release documents are checked', async () => {
  for (const body of [{ version: 'latest' }, { version: '1.0.0', signature: 'forged' }, {}]) {
    assert.equal((await call(server, 'PUT', '/__dev/updates', { body })).status, 422, JSON.stringify(body));
  }
});
