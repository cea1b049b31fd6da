// A small tool server speaking MCP over HTTPS on loopback, for tests of the
// connection test and tool discovery. Its certificate is made afresh with
// openssl; point LUMARO_DEV_MCP_CA at `caFile` before the platform starts
// so that the platform trusts it.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

function certificate(dir) {
  const key = join(dir, 'key.pem');
  const cert = join(dir, 'cert.pem');
  execFileSync(
    'openssl',
    [
      'req',
      '-x509',
      '-newkey',
      'ec',
      '-pkeyopt',
      'ec_paramgen_curve:prime256v1',
      '-nodes',
      '-keyout',
      key,
      '-out',
      cert,
      '-days',
      '2',
      '-subj',
      '/CN=127.0.0.1',
      '-addext',
      'subjectAltName=IP:127.0.0.1,DNS:localhost',
    ],
    { stdio: 'ignore' },
  );
  return { key: readFileSync(key), cert: readFileSync(cert), caFile: cert };
}

/**
 * Starts the server with the given tools. With `token`, requests must carry it
 * as a bearer token. The tool list is answered as an event stream and split in
 * pages of two, as servers may.
 */
export async function startMcpServer({ tools, token } = { tools: [] }) {
  const dir = mkdtempSync(join(tmpdir(), 'lumaro-mcp-'));
  const { key, cert, caFile } = certificate(dir);
  const server = createServer({ key, cert }, (req, res) => {
    let body = '';
    req.on('data', (chunk) => (body += chunk));
    req.on('end', () => {
      if (token && req.headers.authorization !== `Bearer ${token}`) {
        res.writeHead(401).end();
        return;
      }
      const message = JSON.parse(body);
      if (message.id === undefined) {
        res.writeHead(202).end();
        return;
      }
      if (message.method === 'initialize') {
        res.writeHead(200, { 'Content-Type': 'application/json', 'Mcp-Session-Id': 'session-1' });
        res.end(
          JSON.stringify({
            jsonrpc: '2.0',
            id: message.id,
            result: {
              protocolVersion: '2025-06-18',
              capabilities: { tools: {} },
              serverInfo: { name: 'test', version: '1' },
            },
          }),
        );
        return;
      }
      if (req.headers['mcp-session-id'] !== 'session-1') {
        res.writeHead(400).end();
        return;
      }
      const start = Number(message.params?.cursor ?? 0);
      const page = tools.slice(start, start + 2);
      const result = { tools: page, ...(start + 2 < tools.length ? { nextCursor: String(start + 2) } : {}) };
      res.writeHead(200, { 'Content-Type': 'text/event-stream' });
      res.end(`event: message\ndata: ${JSON.stringify({ jsonrpc: '2.0', id: message.id, result })}\n\n`);
    });
  });
  await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
  return {
    url: `https://127.0.0.1:${server.address().port}/mcp`,
    caFile,
    close() {
      server.close();
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
