import { readFileSync } from 'node:fs';
import { request } from 'node:https';
import { rootCertificates } from 'node:tls';

/** What a connection test reports, as the platform's API words it. */
export interface Discovery {
  connected: boolean;
  tools: { name: string; description: string; input_schema: Record<string, unknown> }[];
  error?: string;
}

export interface McpTarget {
  url: string;
  bearerToken?: string;
}

const PROTOCOL_VERSION = '2025-06-18';
const TIMEOUT_MS = 10_000;
const MAX_PAGES = 20;

/**
 * The certificates trusted for tool servers: the usual roots, plus the one
 * named by LUMARO_DEV_MCP_CA, so that tests can run a server on loopback.
 */
function trusted(): string[] {
  const extra = process.env.LUMARO_DEV_MCP_CA;
  return extra ? [...rootCertificates, readFileSync(extra, 'utf8')] : [...rootCertificates];
}

interface Answer {
  status: number;
  session: string | undefined;
  body: string;
  type: string;
}

function post(target: McpTarget, message: object, session: string | undefined): Promise<Answer> {
  const headers: Record<string, string> = {
    'Content-Type': 'application/json',
    Accept: 'application/json, text/event-stream',
    'MCP-Protocol-Version': PROTOCOL_VERSION,
  };
  if (target.bearerToken) headers.Authorization = `Bearer ${target.bearerToken}`;
  if (session) headers['Mcp-Session-Id'] = session;
  return new Promise((resolve, reject) => {
    const outgoing = request(target.url, { method: 'POST', headers, ca: trusted(), timeout: TIMEOUT_MS }, (reply) => {
      const chunks: Buffer[] = [];
      reply.on('data', (chunk: Buffer) => chunks.push(chunk));
      reply.on('end', () =>
        resolve({
          status: reply.statusCode ?? 0,
          session: (reply.headers['mcp-session-id'] as string | undefined) ?? session,
          body: Buffer.concat(chunks).toString('utf8'),
          type: String(reply.headers['content-type'] ?? ''),
        }),
      );
      reply.on('error', reject);
    });
    outgoing.on('timeout', () => outgoing.destroy(new Error('the server did not answer in time')));
    outgoing.on('error', reject);
    outgoing.end(JSON.stringify(message));
  });
}

/** The JSON-RPC answer with the given id, from a JSON body or an event stream. */
function rpcResult(answer: Answer, id: number): Record<string, unknown> {
  if (answer.status === 401 || answer.status === 403) throw new Error('The server refused the credentials.');
  if (answer.status < 200 || answer.status >= 300) throw new Error(`The server answered with status ${answer.status}.`);
  const messages = answer.type.includes('text/event-stream')
    ? answer.body
        .split('\n')
        .filter((line) => line.startsWith('data:'))
        .map((line) => JSON.parse(line.slice(5)))
    : [JSON.parse(answer.body)];
  const reply = messages.flat().find((message) => message?.id === id);
  if (!reply) throw new Error('The server did not answer the request.');
  if (reply.error) throw new Error(String(reply.error.message ?? 'The server reported an error.'));
  return reply.result ?? {};
}

/** Connects to a tool server over MCP's HTTP transport and lists its tools. */
export async function discoverTools(target: McpTarget): Promise<Discovery> {
  try {
    let id = 1;
    const started = await post(
      target,
      {
        jsonrpc: '2.0',
        id,
        method: 'initialize',
        params: {
          protocolVersion: PROTOCOL_VERSION,
          capabilities: {},
          clientInfo: { name: 'lumaro-devplatform', version: '1' },
        },
      },
      undefined,
    );
    rpcResult(started, id);
    const session = started.session;
    await post(target, { jsonrpc: '2.0', method: 'notifications/initialized' }, session);
    const tools: Discovery['tools'] = [];
    let cursor: string | undefined;
    for (let page = 0; page < MAX_PAGES; page += 1) {
      id += 1;
      const params = cursor === undefined ? {} : { cursor };
      const listed = rpcResult(await post(target, { jsonrpc: '2.0', id, method: 'tools/list', params }, session), id);
      for (const tool of (listed.tools as Record<string, unknown>[] | undefined) ?? []) {
        tools.push({
          name: String(tool.name),
          description: typeof tool.description === 'string' ? tool.description : '',
          input_schema: (tool.inputSchema as Record<string, unknown> | undefined) ?? {},
        });
      }
      cursor = typeof listed.nextCursor === 'string' ? listed.nextCursor : undefined;
      if (cursor === undefined) break;
    }
    return { connected: true, tools };
  } catch (error) {
    return { connected: false, tools: [], error: error instanceof Error ? error.message : String(error) };
  }
}
