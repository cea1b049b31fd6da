/**
 * The agent configuration document. Unlike every other record, the whole
 * document is returned (a validated copy with every member, listed or not)
 * so that members this client does not know survive a read-modify-write.
 */
import { permissionRule, skillSource } from "./schemas";
import {
  array,
  boolean,
  enumeration,
  identifier,
  integer,
  jsonObject,
  nullable,
  number,
  object,
  text,
  ROOT_PATH,
  type JsonObject,
  type Schema,
} from "./validation";

const temperature = number(0, 2);
const apiKey = object({ api_key: text });

const structure = object({
  version: integer(1),
  agent: object({
    name: text,
    soul: text,
    role: text,
    vibe: text,
    personality: text,
    model: text,
    temperature,
  }),
  user: object({ name: text, about: text, language: enumeration("en", "es") }),
  integrations: object({
    composio: object({
      connections: array(text),
      installed: array(object({ slug: identifier, enabled: boolean, default_account_id: nullable(identifier) })),
    }),
  }),
  skills: object({
    installed: array(object({ id: identifier, enabled: boolean })),
    sources: array(skillSource),
  }),
  roles: object({
    items: array(
      object({
        name: identifier,
        description: text,
        guidelines: text,
        tools: array(text),
        model: text,
        enabled: boolean,
      }),
    ),
  }),
  memory: object({
    enabled: boolean,
    search_enabled: boolean,
    auto_generate: boolean,
    include_sensitive: boolean,
  }),
  heartbeat: object({ enabled: boolean, interval_minutes: integer(15, 1440) }),
  autonomy: object({ paused: boolean }),
  tools: object({
    web_search: object({
      backend: enumeration("auto", "brave", "firecrawl", "exa", "tavily", "parallel"),
      extract_model: text,
      brave: apiKey,
      exa: apiKey,
      tavily: apiKey,
      firecrawl: object({ api_key: text, api_url: text }),
      parallel: object({ api_key: text, mode: enumeration("agentic", "fast") }),
    }),
    vision: object({
      api_key: text,
      model: text,
      timeout_seconds: integer(1, 600),
      temperature,
    }),
    moa: object({ aggregator_model: text, reference_models: array(text) }),
    mcp: object({ servers: array(object({ name: identifier, url: identifier, bearer_token: text })) }),
    security: object({ osv_endpoint: text, website_blocklist: array(text) }),
    approvals: object({ rules: array(permissionRule) }),
  }),
});

type Structure = ReturnType<typeof structure>;

/** The validated document: the known structure plus any other members, kept as they came. */
export type CustomerConfig = Structure & JsonObject;

export const customerConfig: Schema<CustomerConfig> = (value, path = ROOT_PATH) => {
  const copy = jsonObject(value, path);
  structure(copy, path);
  return copy as CustomerConfig;
};
