// Parses every entry of a URL corpus with Node's WHATWG `URL` and prints one
// JSON line per entry: null when `new URL` throws, otherwise the array
// [href, origin, protocol, username, password, host, hostname, port,
//  pathname, search, hash].
// Corpus lines: blank, a comment starting with "#", a JSON string (the input)
// or a JSON array [input, base].
'use strict';
const fs = require('fs');

const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n');
const out = [];
for (const line of lines) {
  const trimmed = line.trim();
  if (trimmed === '' || trimmed.startsWith('#')) continue;
  const entry = JSON.parse(trimmed);
  const [input, base] = Array.isArray(entry) ? entry : [entry, undefined];
  let url;
  try {
    url = base === undefined ? new URL(input) : new URL(input, base);
  } catch {
    out.push('null');
    continue;
  }
  out.push(JSON.stringify([url.href, url.origin, url.protocol, url.username, url.password,
    url.host, url.hostname, url.port, url.pathname, url.search, url.hash]));
}
process.stdout.write(out.join('\n') + '\n');
