import type { App } from '../app.ts';
import { Fields, readObject } from '../http/body.ts';
import { problems } from '../http/problem.ts';
import type { Router } from '../http/router.ts';
import { bundleArchive } from './archive.ts';
import { loadMinisignKey, publicKeyFile, signatureFile } from './minisign.ts';

export const ARCHIVE_NAME = 'lumaro-linux-x86_64.tar.gz';
export const TARGET = 'linux-x86_64';
export const SIGNATURE_MODES = ['valid', 'unversioned', 'mismatched', 'corrupt'] as const;
type SignatureMode = (typeof SIGNATURE_MODES)[number];

interface Release {
  version: string;
  notes: string;
  pub_date: string;
  archive: string;
  signature: string;
}

const SEMVER = /^\d+\.\d+\.\d+(?:-[0-9A-Za-z.-]+)?(?:\+[0-9A-Za-z.-]+)?$/;

function load(app: App): Release | null {
  const row = app.db.prepare("SELECT value FROM settings WHERE key = 'update_release'").get() as
    { value: string } | undefined;
  return row ? (JSON.parse(row.value) as Release) : null;
}

/** Builds and signs a release; the signature mode lets tests publish deliberately broken signatures. */
export function publish(app: App, version: string, notes: string, mode: SignatureMode): Release {
  const key = loadMinisignKey(app.settings.updateKey);
  const archive = bundleArchive(version);
  const timestamp = Math.floor(Date.now() / 1000);
  const signedVersion = mode === 'mismatched' ? '0.0.1' : version;
  const comment =
    mode === 'unversioned'
      ? `timestamp:${timestamp}\tfile:${ARCHIVE_NAME}`
      : `timestamp:${timestamp}\tfile:${ARCHIVE_NAME}\tversion:${signedVersion}`;
  const signed = mode === 'corrupt' ? Buffer.concat([archive, Buffer.from('tampered')]) : archive;
  const release: Release = {
    version,
    notes,
    pub_date: new Date().toISOString(),
    archive: archive.toString('base64'),
    signature: Buffer.from(signatureFile(key, signed, comment), 'utf8').toString('base64'),
  };
  app.db
    .prepare(
      "INSERT INTO settings (key, value) VALUES ('update_release', ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
    )
    .run(JSON.stringify(release));
  return release;
}

/** The update feed and its signed archive, as the self-update service reads them, plus the public key to trust. */
export function updateRoutes(app: App, router: Router, control: Router | null): void {
  router.get('/desktop/stable/latest.json', () => {
    const release = load(app);
    if (!release) return { status: 204 };
    return {
      json: {
        version: release.version,
        notes: release.notes,
        pub_date: release.pub_date,
        platforms: {
          [TARGET]: { url: `${app.origin()}/desktop/stable/${ARCHIVE_NAME}`, signature: release.signature },
        },
      },
    };
  });

  router.get(`/desktop/stable/${ARCHIVE_NAME}`, () => {
    const release = load(app);
    if (!release) throw problems.notFound('update.not_found', 'No release is published');
    return { body: Buffer.from(release.archive, 'base64'), headers: { 'Content-Type': 'application/gzip' } };
  });

  router.get('/desktop/stable/public-key', () => {
    const file = publicKeyFile(loadMinisignKey(app.settings.updateKey));
    return { json: { pubkey: Buffer.from(file, 'utf8').toString('base64'), minisign: file } };
  });

  if (!control) return;
  control.put('/__dev/updates', async (ctx) => {
    const fields = new Fields(await readObject(ctx.req));
    const version = fields.string('version', { min: 1, max: 64 });
    if (!SEMVER.test(version)) throw problems.invalid('"version" must be a semantic version.');
    const mode = (fields.optionalString('signature') ?? 'valid') as SignatureMode;
    if (!SIGNATURE_MODES.includes(mode))
      throw problems.invalid(`"signature" must be one of ${SIGNATURE_MODES.join(', ')}.`);
    const release = publish(app, version, fields.optionalString('notes', { max: 4000 }) ?? '', mode);
    return { json: { version: release.version, signature: mode } };
  });
  control.delete('/__dev/updates', () => {
    app.db.prepare("DELETE FROM settings WHERE key = 'update_release'").run();
    return { status: 204 };
  });
}
