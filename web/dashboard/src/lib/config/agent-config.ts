/**
 * The agent configuration as the screens keep it: without its secret members
 * (the API keys of the search and vision services, the access tokens of custom
 * servers). A change is written by `writeAgentConfig`, which reads the whole
 * document afresh, applies the change and writes it back with "If-Match"; the
 * secrets stay inside that call and only the secret-free copy comes out.
 */
import type { ApplicationApi, CustomerConfig } from "@lumaro/client";

const SECRET_MEMBERS = new Set(["api_key", "bearer_token"]);

type SecretMember = "api_key" | "bearer_token";

/** A value with every secret member removed, at any depth. */
export type Secretless<T> = T extends readonly (infer U)[]
  ? Secretless<U>[]
  : T extends object
    ? { [K in keyof T as K extends SecretMember ? never : K]: Secretless<T[K]> }
    : T;

export type AgentConfig = Secretless<CustomerConfig>;

export function withoutSecrets<T>(value: T): Secretless<T> {
  if (Array.isArray(value)) return value.map(withoutSecrets) as Secretless<T>;
  if (value === null || typeof value !== "object") return value as Secretless<T>;
  return Object.fromEntries(
    Object.entries(value)
      .filter(([key]) => !SECRET_MEMBERS.has(key))
      .map(([key, member]) => [key, withoutSecrets(member)]),
  ) as Secretless<T>;
}

export async function readAgentConfig(api: ApplicationApi, signal?: AbortSignal): Promise<AgentConfig> {
  return withoutSecrets(await api.getConfig({ signal }));
}

/** Applies `change` to a fresh copy of the whole document and writes it; answers the saved document without secrets. */
export async function writeAgentConfig(
  api: Pick<ApplicationApi, "updateConfig">,
  change: (config: CustomerConfig) => CustomerConfig,
): Promise<AgentConfig> {
  return withoutSecrets(await api.updateConfig(change));
}
