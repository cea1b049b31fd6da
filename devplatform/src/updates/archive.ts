import { gzipSync } from 'node:zlib';

function header(name: string, size: number, type: '0' | '5', mode: number): Buffer {
  const block = Buffer.alloc(512, 0);
  block.write(name, 0, 100, 'utf8');
  block.write(`${mode.toString(8).padStart(7, '0')}\0`, 100, 'ascii');
  block.write('0000000\0', 108, 'ascii');
  block.write('0000000\0', 116, 'ascii');
  block.write(`${size.toString(8).padStart(11, '0')}\0`, 124, 'ascii');
  block.write(
    `${Math.floor(Date.now() / 1000)
      .toString(8)
      .padStart(11, '0')}\0`,
    136,
    'ascii',
  );
  block.write('        ', 148, 'ascii');
  block.write(type, 156, 'ascii');
  block.write('ustar\0', 257, 'ascii');
  block.write('00', 263, 'ascii');
  let sum = 0;
  for (const byte of block) sum += byte;
  block.write(`${sum.toString(8).padStart(6, '0')}\0 `, 148, 'ascii');
  return block;
}

/**
 * A gzip-compressed tar archive of the given files (paths with "/"; folders are added for every parent). Files named
 * in `executables` get mode 0755, the others 0644.
 */
export function tarGz(files: Record<string, string | Buffer>, executables: string[] = []): Buffer {
  const parts: Buffer[] = [];
  const folders = new Set<string>();
  for (const path of Object.keys(files)) {
    const segments = path.split('/');
    for (let i = 1; i < segments.length; i++) folders.add(`${segments.slice(0, i).join('/')}/`);
  }
  for (const folder of [...folders].sort()) parts.push(header(folder, 0, '5', 0o755));
  for (const [path, content] of Object.entries(files)) {
    const data = Buffer.isBuffer(content) ? content : Buffer.from(content, 'utf8');
    const mode = executables.includes(path) ? 0o755 : 0o644;
    parts.push(header(path, data.length, '0', mode), data, Buffer.alloc((512 - (data.length % 512)) % 512, 0));
  }
  parts.push(Buffer.alloc(1024, 0));
  return gzipSync(Buffer.concat(parts));
}

/**
 * A stand-in application folder for update tests, as the Linux build installs it: one folder holding the program
 * "lumaro" (a script that prints its version) and a "VERSION" file.
 */
export function bundleArchive(version: string): Buffer {
  return tarGz(
    {
      'lumaro/lumaro': `#!/bin/sh\necho "Lumaro ${version} (development update bundle)"\n`,
      'lumaro/VERSION': `${version}\n`,
    },
    ['lumaro/lumaro'],
  );
}
