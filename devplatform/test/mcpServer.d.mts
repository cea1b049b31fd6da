export interface McpTestTool {
  name: string;
  description?: string;
  inputSchema?: Record<string, unknown>;
}

export interface McpTestServer {
  /** The server's HTTPS address on loopback. */
  url: string;
  /** Its self-signed certificate, for LUMARO_DEV_MCP_CA. */
  caFile: string;
  close(): void;
}

export function startMcpServer(options?: { tools: McpTestTool[]; token?: string }): Promise<McpTestServer>;
