/** The custom connection form's rules: when it may be saved, whether the saved token stays, and what it sends. */
import { mcpName, type McpServer, type McpServerCreate } from "@lumaro/client";

export type McpAuth = McpServer["auth_type"];

export interface McpFields {
  readonly name: string;
  readonly description: string;
  readonly url: string;
  readonly auth: McpAuth;
  readonly oauthClientId: string;
  /** The access token typed into its field; empty when none was typed. */
  readonly token: string;
}

export function initialAuth(server: McpServer | undefined): McpAuth {
  if (!server) return "none";
  return server.auth_type !== "none" ? server.auth_type : server.has_credentials ? "bearer" : "none";
}

/** The saved token stays when the server has one and neither its address nor its sign-in kind changed. */
export function keepsSavedToken(server: McpServer | undefined, fields: Pick<McpFields, "url" | "auth">): boolean {
  return (
    server !== undefined &&
    server.has_credentials &&
    fields.url.trim() === server.url &&
    fields.auth === initialAuth(server)
  );
}

function validName(name: string): boolean {
  try {
    mcpName(name);
    return true;
  } catch {
    return false;
  }
}

export function mcpFormValid(fields: McpFields, server: McpServer | undefined, tokenTyped: boolean): boolean {
  if (!validName(fields.name.trim()) || !fields.url.trim().startsWith("https://")) return false;
  return fields.auth !== "bearer" || tokenTyped || keepsSavedToken(server, fields);
}

/** The connector's definition as sent; a token goes only with "bearer", and an empty one clears a saved token. */
export function mcpRequest(fields: McpFields): McpServerCreate {
  const token = fields.auth === "bearer" ? fields.token : "";
  return {
    name: fields.name.trim(),
    url: fields.url.trim(),
    description: fields.description.trim(),
    oauth_client_id: fields.oauthClientId.trim(),
    auth_type: fields.auth,
    ...(fields.auth !== "bearer" || token !== "" ? { bearer_token: token } : {}),
  };
}
