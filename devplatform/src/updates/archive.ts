import { gzipSync } from 'node:zlib';

function header(name: string, size: number, type: '0' | '5'): Buffer {
  const block = Buffer.alloc(512, 0);
  block.write(name, 0, 100, 'utf8');
  block.write(type === '5' ? '0000755\0' : '0000644\0', 100, 'ascii');
  block.write('0000000\0', 108, 'ascii');
  block.write('0000000\0', 116, 'ascii');
  block.write(`${size.toString(8).padStart(11, '0')}\0`, 124, 'ascii');
  block.write(`${Math.floor(Date.now() / 1000).toString(8).padStart(11, '0')}\0`, 136, 'ascii');
  block.write('        ', 148, 'ascii');
  block.write(type, 156, 'ascii');
  block.write('ustar\0', 257, 'ascii');
  block.write('00', 263, 'ascii');
  let sum = 0;
  for (const byte of block) sum += byte;
  block.write(`${sum.toString(8).padStart(6, '0')}\0 `, 148, 'ascii');
  return block;
}

/** A gzip-compressed tar archive of the given files (paths with "/"; folders are added for every parent). */
export function tarGz(files: Record<string, string | Buffer>): Buffer {
  const parts: Buffer[] = [];
  const folders = new Set<string>();
  for (const path of Object.keys(files)) {
    const segments = path.split('/');
    for (let i = 1; i < segments.length; i++) folders.add(`${segments.slice(0, i).join('/')}/`);
  }
  for (const folder of [...folders].sort()) parts.push(header(folder, 0, '5'));
  for (const [path, content] of Object.entries(files)) {
    const data = Buffer.isBuffer(content) ? content : Buffer.from(content, 'utf8');
    parts.push(header(path, data.length, '0'), data, Buffer.alloc((512 - (data.length % 512)) % 512, 0));
  }
  parts.push(Buffer.alloc(1024, 0));
  return gzipSync(Buffer.concat(parts));
}

/** A stand-in application bundle for update tests: a tiny bundle whose Info.plist names the version. */
export function bundleArchive(version: string): Buffer {
  const plist = `<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>app.lumaro.desktop</string>
<key>CFBundleShortVersionString</key><string>${version}</string>
</dict></plist>
`;
  return tarGz({
    'Lumaro.app/Contents/Info.plist': plist,
    'Lumaro.app/Contents/MacOS/lumaro': `#!/bin/sh\necho "Lumaro ${version} (development update bundle)"\n`,
  });
}
