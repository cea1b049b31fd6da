/** The typed client of the platform's HTTP API. */
import {
  AuthenticationError,
  PlatformError,
  StreamTransportError,
  abortError,
  platformErrorFrom,
  throwIfAborted,
} from "./errors";
import { ApplicationApiError } from "./messages";
import { boundedQuery, defined, multipartFile, queryString, segment, type UploadFile } from "./requestParts";
import { readEventStream, waitForReconnect } from "./sse";
import { customerConfig, type CustomerConfig } from "./wire/customerConfig";
import type { PlatformEvent } from "./wire/events";
import * as wire from "./wire/schemas";
import {
  WireError,
  array,
  authProof,
  boolean,
  boundedText,
  enumeration,
  identifier,
  integer,
  json,
  literal,
  memberPath,
  number,
  object,
  timestamp,
  ROOT_PATH,
  type JsonValue,
  type OffsetPage,
  type Schema,
} from "./wire/validation";

export const REQUEST_TIMEOUT_MS = 30_000;

export type FetchLike = (input: string, init?: RequestInit) => Promise<Response>;

export interface TokenSource {
  getAccessToken(forceRefresh: boolean): Promise<string> | string;
}

export interface PlatformClientOptions {
  readonly baseUrl: string;
  readonly tokens: TokenSource;
  readonly fetch?: FetchLike;
  readonly language?: () => string | undefined;
}

export interface CallOptions {
  readonly signal?: AbortSignal;
}

export type RequestBody = Uint8Array | JsonValue | object | undefined;

export interface StreamOptions {
  readonly retryDelayMs?: number;
  readonly maxRetryDelayMs?: number;
  readonly signal?: AbortSignal;
  onConnect?(): void | Promise<void>;
  onReconnect?(): void | Promise<void>;
  onDisconnect?(error?: unknown): void;
  onEvent?(event: PlatformEvent): void;
}

// Request inputs (wire-shaped, snake_case members)

export interface AgentProfile {
  readonly name: string;
  readonly focus: string;
  readonly vibe?: string;
  readonly custom_personality?: string;
  readonly you?: { readonly name: string; readonly notes?: string };
  readonly language?: "en" | "es";
}
export interface CreateAgentInput {
  readonly model?: string;
  readonly profile?: AgentProfile;
}
export interface ListChatsQuery {
  readonly archived?: boolean;
  readonly limit?: number;
  readonly offset?: number;
}
export interface CreateSideChatInput {
  readonly title?: string | null;
}
export interface UpdateSideChatInput {
  readonly title?: string;
  readonly archived?: boolean;
}
export interface SendMessageInput {
  readonly text?: string;
  readonly attachment_ids?: readonly string[];
  readonly client_id: string;
}
export interface HistoryQuery {
  readonly limit?: number;
  readonly before_id?: string;
}
export interface ReportMessageInput {
  readonly reason: wire.MessageReportReason;
  readonly note?: string;
}
export interface AgentFilesQuery {
  readonly limit?: number;
  readonly offset?: number;
  readonly q?: string;
  readonly origin?: "user" | "agent";
  readonly kind?: wire.LibraryKind;
  readonly since?: string;
}
export interface PageQuery {
  readonly limit?: number;
  readonly offset?: number;
}
export interface SaveAppStateInput {
  readonly attachment_id: string;
  readonly data: JsonValue;
  readonly revision: number;
}
export type ActivityState = "in_progress" | "done";
export type ApprovalDecision = "approve" | "deny";
export interface CreateJobInput {
  readonly prompt: string;
  readonly kind?: "task" | "reminder";
  readonly schedule?: string;
  readonly run_at?: string;
  readonly name?: string;
  readonly timezone?: string;
  readonly enabled?: boolean;
}
export interface UpdateJobInput {
  readonly run_at?: string | null;
  readonly chat_id?: string | null;
  readonly name?: string | null;
  readonly schedule?: string | null;
  readonly timezone?: string | null;
  readonly prompt?: string;
  readonly enabled?: boolean;
}
export interface ApprovalsQuery extends PageQuery {
  readonly chat_id?: string;
}
export interface MemoriesQuery extends PageQuery {
  readonly kind?: wire.MemoryKind;
  readonly project_id?: string;
  readonly roots_only?: boolean;
  readonly q?: string;
}
export interface CreateMemoryInput {
  readonly kind: wire.MemoryKind;
  readonly title: string;
  readonly summary?: string;
  readonly details?: string;
  readonly project_id?: string | null;
  readonly sources?: ReadonlyArray<{ readonly message_id: string; readonly chat_id?: string | null }>;
}
export interface MemoryEditInput {
  readonly edit_id: string;
  readonly text: string;
  readonly memory_id?: string;
}
export interface UpdateGoalInput {
  readonly status?: "active" | "done";
  readonly title?: string;
  readonly plan?: string;
}
export interface AppsQuery {
  readonly category?: string;
  readonly search?: string;
  readonly cursor?: string;
  readonly limit?: number;
}
export interface SkillsQuery {
  readonly view?: "trending" | "hot" | "all-time";
  readonly page?: number;
  readonly per_page?: number;
  readonly search?: string;
}
export interface SkillSourceQuery {
  readonly page?: number;
  readonly per_page?: number;
  readonly search?: string;
}
/** A public repository of skills; the platform names it and picks its branch when those are left out. */
export interface AddSkillSourceInput {
  readonly repository: string;
  readonly name?: string;
  readonly ref?: string;
  readonly paths?: readonly string[];
}
export interface AuthorizeMcpInput {
  readonly app_scheme?: string;
}
export type BrowserKeyboardInput =
  { readonly page_id: string; readonly text: string } | { readonly page_id: string; readonly key: string };
export interface SaveSignInInput {
  readonly site: string;
  readonly username: string;
  readonly password: string;
  readonly [member: string]: JsonValue | undefined;
}
export type UpdateSignInInput = { readonly [member: string]: JsonValue | undefined };
export interface NotificationsQuery extends PageQuery {
  readonly unread_only?: boolean;
}
export type NotificationPreferencesUpdate = Partial<wire.NotificationPreferences>;
export interface RegisterDeviceInput {
  readonly installation_id: string;
  readonly kind: "web" | "expo";
  readonly [member: string]: JsonValue | undefined;
}
export interface ConfigSnapshot {
  readonly config: CustomerConfig;
  readonly etag: string;
}

// Input checks

function check<T>(schema: Schema<T>, value: unknown, path: string): T {
  return schema(value, path);
}

function checkOptional<T>(schema: Schema<T>, value: unknown, path: string): T | undefined {
  return value === undefined ? undefined : schema(value, path);
}

function trimmedText(min: number, max: number): Schema<string> {
  return (value, path = ROOT_PATH) => boundedText(min, max)(typeof value === "string" ? value.trim() : value, path);
}

const proof43 = authProof(43, 43);
const proof = authProof(43, 128);
const REQUEST_PATH = "request";

function checkProfile(profile: AgentProfile, path: string): AgentProfile {
  object({})(profile, path);
  check(boundedText(1, 64), profile.name, memberPath(path, "name"));
  check(boundedText(1, 64), profile.focus, memberPath(path, "focus"));
  checkOptional(boundedText(1, 64), profile.vibe, memberPath(path, "vibe"));
  checkOptional(boundedText(1, 1000), profile.custom_personality, memberPath(path, "custom_personality"));
  if (profile.you !== undefined) {
    const you = memberPath(path, "you");
    object({})(profile.you, you);
    check(boundedText(1, 64), profile.you.name, memberPath(you, "name"));
    checkOptional(boundedText(0, 1000), profile.you.notes, memberPath(you, "notes"));
  }
  checkOptional(enumeration("en", "es"), profile.language, memberPath(path, "language"));
  return profile;
}

export function checkAppState(input: SaveAppStateInput, path: string = REQUEST_PATH): SaveAppStateInput {
  return {
    attachment_id: check(identifier, input.attachment_id, memberPath(path, "attachment_id")),
    data: check(json, input.data, memberPath(path, "data")),
    revision: check(integer(0, wire.MAX_APP_REVISION), input.revision, memberPath(path, "revision")),
  };
}

function checkJobSchedule(
  input: { schedule?: string | null; run_at?: string | null },
  path: string,
  creating: boolean,
) {
  const hasSchedule = input.schedule !== undefined && input.schedule !== null;
  const hasRunAt = input.run_at !== undefined && input.run_at !== null;
  if (creating && hasSchedule === hasRunAt) {
    throw new WireError(path, "exactly one of schedule and run_at");
  }
  if (hasSchedule) check(boundedText(1, 128), input.schedule, memberPath(path, "schedule"));
  if (hasRunAt) {
    check(boundedText(1, 64), input.run_at, memberPath(path, "run_at"));
    check(timestamp, input.run_at, memberPath(path, "run_at"));
  }
}

function checkCreateJob(input: CreateJobInput): CreateJobInput {
  const path = REQUEST_PATH;
  check(boundedText(1, 4000), input.prompt, memberPath(path, "prompt"));
  checkOptional(wire.jobKind, input.kind, memberPath(path, "kind"));
  checkJobSchedule(input, path, true);
  checkOptional(boundedText(0, 128), input.name, memberPath(path, "name"));
  checkOptional(boundedText(0, 64), input.timezone, memberPath(path, "timezone"));
  checkOptional(boolean, input.enabled, memberPath(path, "enabled"));
  return defined(input);
}

function checkUpdateJob(input: UpdateJobInput): UpdateJobInput {
  const path = REQUEST_PATH;
  checkJobSchedule(input, path, false);
  if (input.chat_id !== undefined && input.chat_id !== null)
    check(identifier, input.chat_id, memberPath(path, "chat_id"));
  if (input.name !== undefined && input.name !== null) check(boundedText(0, 128), input.name, memberPath(path, "name"));
  if (input.timezone !== undefined && input.timezone !== null) {
    check(boundedText(0, 64), input.timezone, memberPath(path, "timezone"));
  }
  checkOptional(boundedText(1, 4000), input.prompt, memberPath(path, "prompt"));
  checkOptional(boolean, input.enabled, memberPath(path, "enabled"));
  return defined(input);
}

/** A permission rule body with only the defined scope members. */
export function permissionRuleBody(input: wire.PermissionRuleInput): wire.PermissionRuleInput {
  return {
    action: input.action,
    effect: input.effect,
    scope: defined({
      hostname: input.scope?.hostname,
      recipient: input.scope?.recipient,
      account: input.scope?.account,
    }),
  };
}

function checkCreateMemory(input: CreateMemoryInput) {
  const path = REQUEST_PATH;
  check(wire.memoryKind, input.kind, memberPath(path, "kind"));
  check(boundedText(1, 160), input.title, memberPath(path, "title"));
  checkOptional(boundedText(0, 600), input.summary, memberPath(path, "summary"));
  checkOptional(boundedText(0, 12_000), input.details, memberPath(path, "details"));
  if (input.project_id !== undefined && input.project_id !== null) {
    check(identifier, input.project_id, memberPath(path, "project_id"));
  }
  const sources = (input.sources ?? []).slice(0, 32).map((source, index) => {
    const at = `${memberPath(path, "sources")}[${index}]`;
    const messageId = check(identifier, source.message_id, memberPath(at, "message_id"));
    return source.chat_id === null || source.chat_id === undefined
      ? { message_id: messageId }
      : { message_id: messageId, chat_id: check(identifier, source.chat_id, memberPath(at, "chat_id")) };
  });
  return defined({ ...input, sources: input.sources === undefined ? undefined : sources });
}

function blankToUndefined(value: string | undefined): string | undefined {
  return value === undefined || value === "" ? undefined : value;
}

/** Checks a message body: text (omitted when blank), at most four attachments, a client id. */
function checkMessage(input: SendMessageInput) {
  const path = REQUEST_PATH;
  const text =
    input.text !== undefined ? check(boundedText(0, Infinity), input.text, memberPath(path, "text")) : undefined;
  const sendText = text !== undefined && text.trim() !== "" ? text : undefined;
  const attachmentIds = input.attachment_ids ?? [];
  array(identifier)(attachmentIds, "attachment_ids");
  if (attachmentIds.length > 4) throw new WireError("attachment_ids", "at most 4 attachments");
  if (sendText === undefined && attachmentIds.length === 0) {
    throw new WireError(path, "message text or attachments");
  }
  check(boundedText(1, 128), input.client_id, memberPath(path, "client_id"));
  return defined({ text: sendText, attachment_ids: [...attachmentIds], client_id: input.client_id });
}

// Base URL

const BASE_URL_ERROR = "Platform base URL must be an HTTP URL without credentials, query or fragment";

function normaliseBaseUrl(baseUrl: string): string {
  let url: URL;
  try {
    url = new URL(baseUrl);
  } catch {
    throw new TypeError(BASE_URL_ERROR);
  }
  if (
    (url.protocol !== "http:" && url.protocol !== "https:") ||
    url.username !== "" ||
    url.password !== "" ||
    url.search !== "" ||
    url.hash !== "" ||
    baseUrl.includes("?") ||
    baseUrl.includes("#")
  ) {
    throw new TypeError(BASE_URL_ERROR);
  }
  const serialised = url.href;
  return serialised.endsWith("/") ? serialised.slice(0, -1) : serialised;
}

function isRetryable(error: unknown): boolean {
  return error !== null && typeof error === "object" && (error as { retryable?: unknown }).retryable === true;
}

function cancelBody(response: Response): void {
  response.body?.cancel().catch(() => undefined);
}

const WHITE_SPACE = /\s/;

const agentDeleted = object({ deleted: literal(true, "confirmed agent deletion") });
const browserLive = wire.browserLive;

export class PlatformClient {
  readonly baseUrl: string;
  private readonly tokens: TokenSource;
  private readonly fetchFn: FetchLike;
  private readonly language: (() => string | undefined) | undefined;

  constructor(options: PlatformClientOptions) {
    this.baseUrl = normaliseBaseUrl(options.baseUrl);
    this.tokens = options.tokens;
    const fetchFn = options.fetch ?? ((input: string, init?: RequestInit) => globalThis.fetch(input, init));
    this.fetchFn = fetchFn;
    this.language = options.language;
  }

  // Core

  private url(path: string): string {
    return this.baseUrl + path;
  }

  private languageTag(): string | undefined {
    const tag = this.language?.();
    return typeof tag === "string" && tag !== "" ? tag : undefined;
  }

  private async token(forceRefresh: boolean, signal: AbortSignal | undefined): Promise<string> {
    let token: unknown;
    try {
      token = await this.tokens.getAccessToken(forceRefresh);
    } catch (error) {
      if (isRetryable(error)) {
        throw new PlatformError(503, {
          title: "Your sign-in could not be refreshed right now",
          code: "token_unavailable",
        });
      }
      throw new AuthenticationError(error);
    }
    throwIfAborted(signal);
    if (typeof token !== "string" || token.trim() === "" || WHITE_SPACE.test(token)) {
      throw new AuthenticationError();
    }
    return token;
  }

  private async send(url: string, init: RequestInit, signal: AbortSignal | undefined): Promise<Response> {
    try {
      return await this.fetchFn(url, init);
    } catch (error) {
      if (signal?.aborted) throw abortError();
      throw error;
    }
  }

  /**
   * Sends a request with a bearer token. A 401 answer to the first attempt
   * leads to one more attempt with a freshly refreshed token.
   */
  async authorized(
    path: string,
    method: string,
    body?: RequestBody,
    options: CallOptions = {},
    accept = "application/json",
    requestHeaders: Record<string, string> = {},
  ): Promise<Response> {
    const signal = options.signal;
    for (let attempt = 0; attempt < 2; attempt += 1) {
      throwIfAborted(signal);
      const token = await this.token(attempt === 1, signal);
      const headers: Record<string, string> = { Accept: accept, Authorization: `Bearer ${token}` };
      const language = this.languageTag();
      if (language !== undefined) headers["Accept-Language"] = language;
      Object.assign(headers, requestHeaders);
      let payload: BodyInit | undefined;
      if (body instanceof Uint8Array) {
        payload = body as Uint8Array<ArrayBuffer>;
      } else if (body !== undefined) {
        headers["Content-Type"] = "application/json";
        payload = JSON.stringify(body);
      }
      const response = await this.send(this.url(path), { method, headers, body: payload, signal }, signal);
      if (response.status === 401 && attempt === 0) {
        cancelBody(response);
        continue;
      }
      if (!response.ok) throw await platformErrorFrom(response);
      return response;
    }
    throw new Error("unreachable");
  }

  /** Runs `work` under the caller's signal combined with the 30-second budget. */
  async timed<T>(options: CallOptions, work: (signal: AbortSignal) => Promise<T>): Promise<T> {
    const caller = options.signal;
    const controller = new AbortController();
    let timedOut = false;
    const timer = setTimeout(() => {
      timedOut = true;
      controller.abort();
    }, REQUEST_TIMEOUT_MS);
    const onAbort = () => controller.abort();
    caller?.addEventListener("abort", onAbort, { once: true });
    if (caller?.aborted) controller.abort();
    try {
      return await work(controller.signal);
    } catch (error) {
      if (timedOut && !caller?.aborted) {
        throw new PlatformError(408, { title: "The request timed out", code: "request_timeout" });
      }
      if (caller?.aborted) throw abortError();
      throw error;
    } finally {
      clearTimeout(timer);
      caller?.removeEventListener("abort", onAbort);
    }
  }

  private async readJson<T>(response: Response, parser: Schema<T>, signal: AbortSignal | undefined): Promise<T> {
    let value: unknown;
    try {
      value = await response.json();
    } catch {
      if (signal?.aborted) throw abortError();
      throw new WireError(ROOT_PATH, "JSON response");
    }
    return parser(value, ROOT_PATH);
  }

  /** A timed, authorised request whose JSON answer is validated by `parser`. */
  async request<T>(
    path: string,
    method: string,
    parser: Schema<T>,
    options: CallOptions = {},
    body?: RequestBody,
  ): Promise<T> {
    return this.timed(options, async (signal) => {
      const response = await this.authorized(path, method, body, { signal });
      return this.readJson(response, parser, signal);
    });
  }

  /** A timed, authorised request whose answer body is discarded. */
  async empty(path: string, method: string, options: CallOptions = {}, body?: RequestBody): Promise<void> {
    return this.timed(options, async (signal) => {
      cancelBody(await this.authorized(path, method, body, { signal }));
    });
  }

  /** A request without a token or budget: GET without a body, POST with a JSON body. */
  async publicRequest<T>(path: string, parser: Schema<T>, options: CallOptions = {}, body?: RequestBody): Promise<T> {
    const signal = options.signal;
    throwIfAborted(signal);
    const headers: Record<string, string> = { Accept: "application/json" };
    const language = this.languageTag();
    if (language !== undefined) headers["Accept-Language"] = language;
    const init: RequestInit = { method: body === undefined ? "GET" : "POST", headers, signal };
    if (body !== undefined) {
      headers["Content-Type"] = "application/json";
      init.body = JSON.stringify(body);
    }
    const response = await this.send(this.url(path), init, signal);
    if (!response.ok) throw await platformErrorFrom(response);
    return this.readJson(response, parser, signal);
  }

  // Start-up and sign-in

  async getClientConfiguration(options?: CallOptions) {
    return this.publicRequest("/v1/client/configuration", wire.clientConfiguration, options);
  }

  async createDesktopAuthRequest(challenge: string, state: string, options?: CallOptions) {
    check(proof43, challenge, memberPath(REQUEST_PATH, "challenge"));
    check(proof, state, memberPath(REQUEST_PATH, "state"));
    return this.publicRequest("/v1/client/auth/requests", wire.desktopAuthRequest, options, { challenge, state });
  }

  async exchangeDesktopAuthRequest(requestId: string, verifier: string, options?: CallOptions) {
    check(proof43, requestId, "request_id");
    check(proof, verifier, memberPath(REQUEST_PATH, "verifier"));
    return this.publicRequest(
      `/v1/client/auth/requests/${segment("request_id", requestId)}/exchange`,
      wire.desktopAuthExchange,
      options,
      { verifier },
    );
  }

  async getSignupStatus(options?: CallOptions) {
    return this.publicRequest("/v1/signups", wire.signupStatus, options);
  }

  async getOnboardingCatalog(options?: CallOptions) {
    return this.publicRequest("/v1/onboarding/catalog", wire.onboardingCatalog, options);
  }

  // Account

  async getAccount(options?: CallOptions) {
    return this.request("/v1/me", "GET", wire.account, options);
  }

  async getAccountDeletion(options?: CallOptions) {
    return this.request("/v1/account/deletion", "GET", wire.accountDeletionState, options);
  }

  async deleteAccount(input: { readonly apple_authorization_code?: string } = {}, options?: CallOptions) {
    const body = defined({ confirmation: "DELETE", apple_authorization_code: input.apple_authorization_code });
    const state = await this.request("/v1/account", "DELETE", wire.accountDeletionState, options, body);
    if (state.status === "none") throw new WireError("status", "an accepted account deletion");
    return state;
  }

  async getAiConsent(options?: CallOptions) {
    return this.request("/v1/account/ai-consent", "GET", wire.aiConsent, options);
  }

  async setAiConsent(granted: boolean, options?: CallOptions) {
    check(boolean, granted, memberPath(REQUEST_PATH, "granted"));
    return this.request("/v1/account/ai-consent", "PUT", wire.aiConsent, options, { granted });
  }

  async getAnalyticsConsent(options?: CallOptions) {
    return this.request("/v1/analytics/consent", "GET", wire.analyticsConsent, options);
  }

  async setAnalyticsConsent(enabled: boolean, options?: CallOptions) {
    check(boolean, enabled, memberPath(REQUEST_PATH, "enabled"));
    return this.request("/v1/analytics/consent", "PUT", wire.analyticsConsent, options, { enabled });
  }

  async getModels(options?: CallOptions) {
    return this.request("/v1/models", "GET", wire.modelList, options);
  }

  async getRoles(options?: CallOptions) {
    return this.request("/v1/roles", "GET", json, options);
  }

  // Agent

  async getAgentStatus(options?: CallOptions) {
    return this.request("/v1/agents", "GET", wire.agentStatus, options);
  }

  async createAgent(input: CreateAgentInput, options?: CallOptions) {
    checkOptional(boundedText(0, Infinity), input.model, memberPath(REQUEST_PATH, "model"));
    if (input.profile !== undefined) checkProfile(input.profile, memberPath(REQUEST_PATH, "profile"));
    return this.request("/v1/agents", "POST", wire.agentCreated, options, defined({ ...input }));
  }

  async deleteAgent(options?: CallOptions): Promise<void> {
    await this.request("/v1/agents", "DELETE", agentDeleted, options);
  }

  async sayHello(options?: CallOptions) {
    return this.empty("/v1/agents/hello", "POST", options);
  }

  async getHome(options?: CallOptions) {
    return this.request("/v1/agents/home", "GET", wire.home, options);
  }

  // Conversations

  async listChats(query: ListChatsQuery = {}, options?: CallOptions) {
    const search = queryString([
      ["archived", checkOptional(boolean, query.archived, "query.archived")],
      ["limit", boundedQuery("limit", query.limit, 1, 200)],
      ["offset", boundedQuery("offset", query.offset, 0, Number.MAX_SAFE_INTEGER)],
    ]);
    return this.request(`/v1/agents/chats${search}`, "GET", wire.chatReadPage, options);
  }

  async createSideChat(input: CreateSideChatInput = {}, options?: CallOptions) {
    if (input.title !== undefined && input.title !== null) {
      check(boundedText(1, 80), input.title, memberPath(REQUEST_PATH, "title"));
    }
    return this.request("/v1/agents/chats", "POST", wire.sideChat, options, defined({ ...input }));
  }

  async updateSideChat(chat: string, input: UpdateSideChatInput, options?: CallOptions) {
    checkOptional(boundedText(1, 80), input.title, memberPath(REQUEST_PATH, "title"));
    checkOptional(boolean, input.archived, memberPath(REQUEST_PATH, "archived"));
    return this.request(
      `/v1/agents/chats/${segment("chat", chat)}`,
      "PATCH",
      wire.sideChat,
      options,
      defined({ ...input }),
    );
  }

  async deleteSideChat(chat: string, options?: CallOptions) {
    return this.empty(`/v1/agents/chats/${segment("chat", chat)}`, "DELETE", options);
  }

  async sendMessage(chatId: string, input: SendMessageInput, options?: CallOptions) {
    const path = `/v1/agents/chats/${segment("chat_id", chatId)}/messages`;
    const answer = await this.request(path, "POST", wire.accepted, options, checkMessage(input));
    if (answer.chat_id !== chatId) throw new WireError(memberPath(ROOT_PATH, "chat_id"), "the addressed chat");
    return answer;
  }

  async uploadAttachment(chatId: string, file: UploadFile, options?: CallOptions) {
    const path = `/v1/agents/chats/${segment("chat_id", chatId)}/attachments`;
    const multipart = await multipartFile(file);
    return this.timed(options ?? {}, async (signal) => {
      const response = await this.authorized(path, "POST", multipart.body, { signal }, "application/json", {
        "Content-Type": multipart.contentType,
      });
      return this.readJson(response, wire.attachment, signal);
    });
  }

  async interrupt(chatId: string, options?: CallOptions) {
    return this.request(`/v1/agents/chats/${segment("chat_id", chatId)}/interrupt`, "POST", wire.accepted, options);
  }

  async getChatRequest(chatId: string, requestId: string, options?: CallOptions) {
    const path = `/v1/agents/chats/${segment("chat_id", chatId)}/requests/${segment("request_id", requestId)}`;
    const request = await this.request(path, "GET", wire.requestRead, options);
    if (request.chat_id !== chatId || request.request_id !== requestId) {
      throw new ApplicationApiError("web.api.acknowledgementMismatch");
    }
    return request;
  }

  async getHistory(sessionId: string, query: HistoryQuery = {}, options?: CallOptions) {
    const search = queryString([
      ["limit", boundedQuery("limit", query.limit, 1, 1000)],
      ["before_id", checkOptional(boundedText(1, 128), query.before_id, "query.before_id")],
    ]);
    const path = `/v1/agents/sessions/${segment("session_id", sessionId)}/messages${search}`;
    return this.request(path, "GET", wire.historyPage, options);
  }

  /** Downloads an attachment's bytes, collected into one array. */
  async downloadAttachment(id: string, options?: CallOptions): Promise<Uint8Array> {
    const path = `/v1/agents/attachments/${segment("id", id)}`;
    return this.timed(options ?? {}, async (signal) => {
      const response = await this.authorized(path, "GET", undefined, { signal }, "*/*");
      try {
        return new Uint8Array(await response.arrayBuffer());
      } catch (error) {
        if (signal.aborted) throw abortError();
        throw error;
      }
    });
  }

  async reportMessage(messageId: string, input: ReportMessageInput, options?: CallOptions) {
    check(wire.messageReportReason, input.reason, memberPath(REQUEST_PATH, "reason"));
    checkOptional(boundedText(1, 1000), input.note, memberPath(REQUEST_PATH, "note"));
    const path = `/v1/agents/messages/${segment("message_id", messageId)}/report`;
    return this.request(
      path,
      "POST",
      wire.messageReportFiled,
      options,
      defined({ reason: input.reason, note: input.note }),
    );
  }

  async search(term: string, limit = 20, options?: CallOptions) {
    const search = queryString([
      ["q", check(boundedText(1, 200), term, "query.q")],
      ["limit", boundedQuery("limit", limit, 1, 20)],
    ]);
    return this.request(`/v1/agents/search${search}`, "GET", wire.searchResults, options);
  }

  async stopHelper(helperId: string, options?: CallOptions) {
    return this.request(`/v1/agents/helpers/${segment("helper_id", helperId)}/stop`, "POST", wire.helperStop, options);
  }

  // Files

  async listAgentFiles(query: AgentFilesQuery = {}, options?: CallOptions) {
    const q = query.q?.trim();
    const search = queryString([
      ["limit", boundedQuery("limit", query.limit, 1, 100)],
      ["offset", boundedQuery("offset", query.offset, 0, Number.MAX_SAFE_INTEGER)],
      ["q", q === undefined || q === "" ? undefined : check(boundedText(1, 200), q, "query.q")],
      ["origin", checkOptional(enumeration("user", "agent"), query.origin, "query.origin")],
      ["kind", checkOptional(wire.libraryKind, query.kind, "query.kind")],
      ["since", checkOptional(timestamp, query.since, "query.since")],
    ]);
    return this.request(`/v1/agents/files${search}`, "GET", wire.agentFilePage, options);
  }

  async renameAgentFile(id: string, title: string, options?: CallOptions) {
    const clean = check(trimmedText(1, 200), title, memberPath(REQUEST_PATH, "title")).trim();
    return this.request(`/v1/agents/attachments/${segment("id", id)}`, "PATCH", wire.agentFile, options, {
      title: clean,
    });
  }

  async deleteAgentFile(id: string, options?: CallOptions) {
    return this.empty(`/v1/agents/attachments/${segment("id", id)}`, "DELETE", options);
  }

  async listAttachmentReferences(id: string, options?: CallOptions) {
    const path = `/v1/agents/attachments/${segment("id", id)}/references`;
    return (await this.request(path, "GET", wire.attachmentReferencePage, options)).items;
  }

  // Generated apps

  async resolveApp(attachmentId: string, options?: CallOptions) {
    const attachment_id = check(identifier, attachmentId, memberPath(REQUEST_PATH, "attachment_id"));
    return this.request("/v1/agents/apps", "POST", wire.generatedApp, options, { attachment_id });
  }

  async getAttachmentApp(attachmentId: string, options?: CallOptions) {
    const path = `/v1/agents/apps/attachments/${segment("attachment_id", attachmentId)}`;
    return this.request(path, "GET", wire.generatedApp, options);
  }

  async keepApp(attachmentId: string, values?: JsonValue, options?: CallOptions) {
    const attachment_id = check(identifier, attachmentId, memberPath(REQUEST_PATH, "attachment_id"));
    const body = defined({ attachment_id, values: checkOptional(json, values, memberPath(REQUEST_PATH, "values")) });
    return this.request("/v1/agents/apps/keep", "POST", wire.generatedApp, options, body);
  }

  async getAppState(appId: string, options?: CallOptions) {
    return this.request(`/v1/agents/apps/${segment("app_id", appId)}/state`, "GET", wire.appState, options);
  }

  async saveAppState(appId: string, attachmentId: string, data: JsonValue, revision: number, options?: CallOptions) {
    const path = `/v1/agents/apps/${segment("app_id", appId)}/state`;
    const body = checkAppState({ attachment_id: attachmentId, data, revision });
    return this.request(path, "PUT", wire.appState, options, body);
  }

  async publishAppRevision(
    appId: string,
    attachmentId: string,
    expectedCurrentAttachmentId: string,
    options?: CallOptions,
  ) {
    const path = `/v1/agents/apps/${segment("app_id", appId)}/revisions`;
    const body = checkRevisionInput(attachmentId, expectedCurrentAttachmentId);
    return this.request(path, "POST", wire.generatedApp, options, body);
  }

  async listAppRevisions(appId: string, query: PageQuery = {}, options?: CallOptions) {
    const search = pageQuery(query, 100);
    const path = `/v1/agents/apps/${segment("app_id", appId)}/revisions${search}`;
    return this.request(path, "GET", wire.appRevisionPage, options);
  }

  async restoreAppRevision(
    appId: string,
    attachmentId: string,
    expectedCurrentAttachmentId: string,
    options?: CallOptions,
  ) {
    const path = `/v1/agents/apps/${segment("app_id", appId)}/restore`;
    const body = checkRevisionInput(attachmentId, expectedCurrentAttachmentId);
    return this.request(path, "POST", wire.generatedApp, options, body);
  }

  // Activity

  async listActivity(state?: ActivityState, limit?: number, offset?: number, options?: CallOptions) {
    const search = queryString([
      ["state", checkOptional(enumeration("in_progress", "done"), state, "query.state")],
      ["limit", boundedQuery("limit", limit, 1, 200)],
      ["offset", boundedQuery("offset", offset, 0, Number.MAX_SAFE_INTEGER)],
    ]);
    return this.request(`/v1/agents/activity${search}`, "GET", wire.activityRunPage, options);
  }

  async getActivity(runId: string, options?: CallOptions) {
    return this.request(`/v1/agents/activity/${segment("run_id", runId)}`, "GET", wire.activityDetail, options);
  }

  // Scheduled tasks and reminders

  async listJobs(query: PageQuery = {}, options?: CallOptions) {
    return this.request(`/v1/agents/jobs${pageQuery(query, 200)}`, "GET", wire.jobPage, options);
  }

  async createJob(input: CreateJobInput, options?: CallOptions) {
    return this.request("/v1/agents/jobs", "POST", wire.job, options, checkCreateJob(input));
  }

  async updateJob(id: string, input: UpdateJobInput, options?: CallOptions) {
    return this.request(`/v1/agents/jobs/${segment("id", id)}`, "PATCH", wire.job, options, checkUpdateJob(input));
  }

  async deleteJob(id: string, options?: CallOptions) {
    return this.empty(`/v1/agents/jobs/${segment("id", id)}`, "DELETE", options);
  }

  async triggerJob(id: string, options?: CallOptions) {
    return this.request(`/v1/agents/jobs/${segment("id", id)}/trigger`, "POST", wire.job, options);
  }

  async snoozeReminder(id: string, runAt: string, options?: CallOptions) {
    const run_at = check(timestamp, runAt, memberPath(REQUEST_PATH, "run_at"));
    return this.request(`/v1/agents/jobs/${segment("id", id)}/snooze`, "POST", wire.job, options, { run_at });
  }

  async completeReminder(id: string, options?: CallOptions) {
    return this.request(`/v1/agents/jobs/${segment("id", id)}/complete`, "POST", wire.job, options);
  }

  // Approvals and permissions

  async listApprovals(query: ApprovalsQuery = {}, options?: CallOptions) {
    const search = queryString([
      ["chat_id", checkOptional(identifier, query.chat_id, "query.chat_id")],
      ["limit", boundedQuery("limit", query.limit, 1, 200)],
      ["offset", boundedQuery("offset", query.offset, 0, Number.MAX_SAFE_INTEGER)],
    ]);
    return this.request(`/v1/agents/approvals${search}`, "GET", wire.approvalPage, options);
  }

  async listChatApprovals(chatId: string, query: PageQuery = {}, options?: CallOptions) {
    return this.listApprovals({ ...query, chat_id: check(identifier, chatId, "query.chat_id") }, options);
  }

  async resolveApproval(id: string, decision: ApprovalDecision, remember = false, options?: CallOptions) {
    const body = {
      decision: check(enumeration("approve", "deny"), decision, memberPath(REQUEST_PATH, "decision")),
      remember: check(boolean, remember, memberPath(REQUEST_PATH, "remember")),
    };
    const path = `/v1/agents/approvals/${segment("id", id)}/resolve`;
    return this.request(path, "POST", wire.approval, options, body);
  }

  async getPermissions(options?: CallOptions) {
    return this.request("/v1/agents/permissions", "GET", wire.permissionSettings, options);
  }

  async createPermissionRule(input: wire.PermissionRuleInput, options?: CallOptions) {
    const body = check(wire.permissionRuleInput, permissionRuleBody(input), REQUEST_PATH);
    return this.request("/v1/agents/permissions", "POST", wire.permissionRule, options, body);
  }

  async updatePermissionRule(id: string, input: wire.PermissionRuleInput, options?: CallOptions) {
    const body = check(wire.permissionRuleInput, permissionRuleBody(input), REQUEST_PATH);
    return this.request(`/v1/agents/permissions/${segment("id", id)}`, "PATCH", wire.permissionRule, options, body);
  }

  async deletePermissionRule(id: string, options?: CallOptions) {
    return this.empty(`/v1/agents/permissions/${segment("id", id)}`, "DELETE", options);
  }

  async savePermissionRules(rules: readonly wire.PermissionRuleChange[], options?: CallOptions) {
    if (!Array.isArray(rules) || rules.length < 1 || rules.length > 200) {
      throw new WireError("rules", "1 to 200 rule changes");
    }
    const body = rules.map((rule, index) =>
      check(
        wire.permissionRuleChange,
        rule.id === undefined ? permissionRuleBody(rule) : { id: rule.id, ...permissionRuleBody(rule) },
        `rules[${index}]`,
      ),
    );
    return this.request("/v1/agents/permissions/batch", "POST", wire.permissionSettings, options, { rules: body });
  }

  // Agent configuration

  private async configSnapshot(signal: AbortSignal): Promise<ConfigSnapshot> {
    const response = await this.authorized("/v1/agents/config", "GET", undefined, { signal });
    const etag = response.headers.get("etag");
    if (etag === null || etag === "") {
      cancelBody(response);
      throw new WireError("etag", "config revision");
    }
    return { config: await this.readJson(response, customerConfig, signal), etag };
  }

  async getConfigSnapshot(options?: CallOptions): Promise<ConfigSnapshot> {
    return this.timed(options ?? {}, (signal) => this.configSnapshot(signal));
  }

  async getConfig(options?: CallOptions): Promise<CustomerConfig> {
    return (await this.getConfigSnapshot(options)).config;
  }

  /** Reads the configuration, applies `change`, and writes it back; both calls share one budget. */
  async updateConfig(
    change: (config: CustomerConfig) => CustomerConfig,
    options?: CallOptions,
  ): Promise<CustomerConfig> {
    return this.timed(options ?? {}, async (signal) => {
      const snapshot = await this.configSnapshot(signal);
      const next = customerConfig(change(snapshot.config), "config");
      const response = await this.authorized("/v1/agents/config", "PUT", next, { signal }, "application/json", {
        "If-Match": snapshot.etag,
      });
      return this.readJson(response, customerConfig, signal);
    });
  }

  // Memories

  async listMemories(query: MemoriesQuery = {}, options?: CallOptions) {
    const search = queryString([
      ["kind", checkOptional(wire.memoryKind, query.kind, "query.kind")],
      ["project_id", checkOptional(identifier, query.project_id, "query.project_id")],
      ["roots_only", checkOptional(boolean, query.roots_only, "query.roots_only")],
      ["q", checkOptional(boundedText(0, 200), query.q, "query.q")],
      ["limit", boundedQuery("limit", query.limit, 1, 200)],
      ["offset", boundedQuery("offset", query.offset, 0, Number.MAX_SAFE_INTEGER)],
    ]);
    return this.request(`/v1/agents/memories${search}`, "GET", wire.memoryPage, options);
  }

  async getMemory(id: string, options?: CallOptions) {
    return this.request(`/v1/agents/memories/${segment("id", id)}`, "GET", wire.memory, options);
  }

  async createMemory(input: CreateMemoryInput, options?: CallOptions) {
    return this.request("/v1/agents/memories", "POST", wire.memory, options, checkCreateMemory(input));
  }

  async startMemoryEdit(input: MemoryEditInput, options?: CallOptions) {
    check(identifier, input.edit_id, memberPath(REQUEST_PATH, "edit_id"));
    check(boundedText(1, 4000), input.text, memberPath(REQUEST_PATH, "text"));
    checkOptional(identifier, input.memory_id, memberPath(REQUEST_PATH, "memory_id"));
    return this.request("/v1/agents/memories/edits", "POST", wire.memoryEditAccepted, options, defined({ ...input }));
  }

  async deleteMemory(id: string, version: number, options?: CallOptions) {
    const search = queryString([["version", check(integer(1), version, "query.version")]]);
    return this.empty(`/v1/agents/memories/${segment("id", id)}${search}`, "DELETE", options);
  }

  // Goals

  async listGoals(options?: CallOptions) {
    return (await this.request("/v1/agents/goals", "GET", wire.goalPage, options)).items;
  }

  async listGoalSuggestions(options?: CallOptions) {
    return (await this.request("/v1/agents/goals/suggestions", "GET", wire.goalSuggestionPage, options)).items;
  }

  async updateGoal(id: string, input: UpdateGoalInput, options?: CallOptions) {
    const body = defined({
      status: checkOptional(wire.goalStatus, input.status, memberPath(REQUEST_PATH, "status")),
      title: checkOptional(trimmedText(1, 120), input.title, memberPath(REQUEST_PATH, "title"))?.trim(),
      plan: checkOptional(trimmedText(1, 2000), input.plan, memberPath(REQUEST_PATH, "plan"))?.trim(),
    });
    return this.request(`/v1/agents/goals/${segment("id", id)}`, "PATCH", wire.goal, options, body);
  }

  async deleteGoal(id: string, options?: CallOptions) {
    return this.empty(`/v1/agents/goals/${segment("id", id)}`, "DELETE", options);
  }

  // Ideas

  async listIdeas(options?: CallOptions) {
    return this.request("/v1/agents/ideas", "GET", wire.ideasView, options);
  }

  async startIdea(id: string, options?: CallOptions) {
    return this.request(`/v1/agents/ideas/${segment("id", id)}/start`, "POST", wire.ideaStarted, options);
  }

  async snoozeIdea(id: string, days: number, options?: CallOptions) {
    const body = { days: check(integer(1, 30), days, memberPath(REQUEST_PATH, "days")) };
    return this.empty(`/v1/agents/ideas/${segment("id", id)}/snooze`, "POST", options, body);
  }

  async dismissIdea(id: string, options?: CallOptions) {
    return this.empty(`/v1/agents/ideas/${segment("id", id)}/dismiss`, "POST", options);
  }

  async restoreIdea(id: string, options?: CallOptions) {
    return this.empty(`/v1/agents/ideas/${segment("id", id)}/restore`, "POST", options);
  }

  async markIdeasSeen(options?: CallOptions) {
    return this.empty("/v1/agents/ideas/seen", "POST", options);
  }

  async refreshIdeas(options?: CallOptions) {
    return this.request("/v1/agents/ideas/refresh", "POST", wire.ideaRefreshRequested, options);
  }

  // Integrations

  async listApps(query: AppsQuery = {}, options?: CallOptions) {
    const search = queryString([
      ["category", blankToUndefined(query.category)],
      ["search", blankToUndefined(query.search)],
      ["cursor", blankToUndefined(query.cursor)],
      ["limit", boundedQuery("limit", query.limit, 1, 100)],
    ]);
    return this.request(`/v1/agents/integrations${search}`, "GET", wire.appPage, options);
  }

  async listConnectedApps(options?: CallOptions) {
    return this.request("/v1/agents/integrations/connected", "GET", array(wire.app), options);
  }

  async listAppCategories(options?: CallOptions) {
    return this.request("/v1/agents/integrations/categories", "GET", array(wire.appCategory), options);
  }

  async getApp(slug: string, options?: CallOptions) {
    return this.request(`/v1/agents/integrations/${segment("slug", slug)}`, "GET", wire.appDetail, options);
  }

  async connectApp(slug: string, options?: CallOptions) {
    const body = { slug: check(identifier, slug, memberPath(REQUEST_PATH, "slug")) };
    return this.request("/v1/agents/integrations/connect", "POST", wire.appConnection, options, body);
  }

  async disconnectApp(connectedAccountId: string, options?: CallOptions) {
    const body = {
      connected_account_id: check(identifier, connectedAccountId, memberPath(REQUEST_PATH, "connected_account_id")),
    };
    return this.empty("/v1/agents/integrations/disconnect", "POST", options, body);
  }

  async setAppEnabled(slug: string, enabled: boolean, options?: CallOptions) {
    const body = {
      slug: check(identifier, slug, memberPath(REQUEST_PATH, "slug")),
      enabled: check(boolean, enabled, memberPath(REQUEST_PATH, "enabled")),
    };
    return this.empty("/v1/agents/integrations/enabled", "POST", options, body);
  }

  async setAppDefaultAccount(slug: string, connectedAccountId: string, options?: CallOptions) {
    const body = {
      slug: check(identifier, slug, memberPath(REQUEST_PATH, "slug")),
      connected_account_id: check(identifier, connectedAccountId, memberPath(REQUEST_PATH, "connected_account_id")),
    };
    return this.empty("/v1/agents/integrations/accounts/default", "POST", options, body);
  }

  async uninstallApp(slug: string, options?: CallOptions) {
    const body = { slug: check(identifier, slug, memberPath(REQUEST_PATH, "slug")) };
    return this.empty("/v1/agents/integrations/uninstall", "POST", options, body);
  }

  // Connectors

  async listMcpServers(options?: CallOptions) {
    return this.request("/v1/agents/mcp", "GET", wire.mcpServers, options);
  }

  async createMcpServer(input: wire.McpServerCreate, options?: CallOptions) {
    const body = check(wire.mcpServerCreate, input, REQUEST_PATH);
    return this.request("/v1/agents/mcp", "POST", wire.mcpServer, options, body);
  }

  async updateMcpServer(name: string, input: wire.McpServerUpdate, options?: CallOptions) {
    const body = check(wire.mcpServerUpdate, input, REQUEST_PATH);
    return this.request(`/v1/agents/mcp/${segment("name", name)}`, "PATCH", wire.mcpServer, options, body);
  }

  async deleteMcpServer(name: string, options?: CallOptions) {
    return this.empty(`/v1/agents/mcp/${segment("name", name)}`, "DELETE", options);
  }

  /** Tests a saved connector (by name) or an unsaved definition. */
  async testMcpServer(server: string | wire.McpServerCreate, options?: CallOptions) {
    if (typeof server === "string") {
      return this.request(`/v1/agents/mcp/${segment("name", server)}/test`, "POST", wire.mcpDiscovery, options);
    }
    const body = check(wire.mcpServerCreate, server, REQUEST_PATH);
    return this.request("/v1/agents/mcp/test", "POST", wire.mcpDiscovery, options, body);
  }

  async authorizeMcpServer(name: string, input: AuthorizeMcpInput = {}, options?: CallOptions) {
    checkOptional(identifier, input.app_scheme, memberPath(REQUEST_PATH, "app_scheme"));
    const path = `/v1/agents/mcp/${segment("name", name)}/oauth`;
    return this.request(path, "POST", wire.mcpAuthorization, options, defined({ app_scheme: input.app_scheme }));
  }

  async completeMcpAuthorization(completion: string, options?: CallOptions) {
    const body = { completion: check(boundedText(1, 128), completion, memberPath(REQUEST_PATH, "completion")) };
    return this.request("/v1/agents/mcp/oauth/complete", "POST", wire.mcpAuthorizationCompleted, options, body);
  }

  // Skills

  async browseSkills(query: SkillsQuery = {}, options?: CallOptions) {
    const search = queryString([
      ["view", checkOptional(enumeration("trending", "hot", "all-time"), query.view, "query.view")],
      ["page", boundedQuery("page", query.page, 0, Number.MAX_SAFE_INTEGER)],
      ["per_page", boundedQuery("per_page", query.per_page, 1, 100)],
      ["search", blankToUndefined(query.search)],
    ]);
    return this.request(`/v1/agents/skills${search}`, "GET", wire.skillPage, options);
  }

  async getSkill(id: string, options?: CallOptions) {
    const search = queryString([["id", check(identifier, id, "query.id")]]);
    return this.request(`/v1/agents/skills/detail${search}`, "GET", wire.skillDetail, options);
  }

  async listInstalledSkills(options?: CallOptions) {
    return this.request("/v1/agents/skills/installed", "GET", array(wire.installedSkill), options);
  }

  async installSkill(id: string, options?: CallOptions) {
    return this.empty("/v1/agents/skills/install", "POST", options, { id: check(identifier, id, "request.id") });
  }

  async uninstallSkill(id: string, options?: CallOptions) {
    return this.empty("/v1/agents/skills/uninstall", "POST", options, { id: check(identifier, id, "request.id") });
  }

  async setSkillEnabled(id: string, enabled: boolean, options?: CallOptions) {
    const body = { id: check(identifier, id, "request.id"), enabled: check(boolean, enabled, "request.enabled") };
    return this.empty("/v1/agents/skills/enabled", "POST", options, body);
  }

  async listSkillSources(options?: CallOptions) {
    return this.request("/v1/agents/skills/sources", "GET", array(wire.skillSource), options);
  }

  async addSkillSource(input: AddSkillSourceInput, options?: CallOptions) {
    const body = defined({
      repository: check(boundedText(1, 512), input.repository, "request.repository"),
      name: checkOptional(boundedText(1, 100), input.name, "request.name"),
      ref: checkOptional(boundedText(1, 200), input.ref, "request.ref"),
      paths: checkOptional(array(boundedText(1, 512)), input.paths, "request.paths"),
    });
    return this.request("/v1/agents/skills/sources", "POST", wire.skillSource, options, body);
  }

  async removeSkillSource(id: string, options?: CallOptions) {
    return this.empty("/v1/agents/skills/sources/remove", "POST", options, { id: check(identifier, id, "request.id") });
  }

  async browseSkillSource(id: string, query: SkillSourceQuery = {}, options?: CallOptions) {
    const search = queryString([
      ["page", boundedQuery("page", query.page, 0, Number.MAX_SAFE_INTEGER)],
      ["per_page", boundedQuery("per_page", query.per_page, 1, 100)],
      ["search", blankToUndefined(query.search)],
    ]);
    return this.request(
      `/v1/agents/skills/sources/${segment("id", id)}/skills${search}`,
      "GET",
      wire.skillPage,
      options,
    );
  }

  // The agent's browser and saved sign-ins

  /** The live view of the agent's browser, or null when there is none. */
  async watchBrowser(options?: CallOptions): Promise<wire.BrowserLive | null> {
    const live = await this.request("/v1/agents/browser/live", "GET", browserLive, options);
    return live.url === null || live.page_id === null ? null : { url: live.url, page_id: live.page_id };
  }

  async openBrowserLive(options?: CallOptions) {
    return this.request("/v1/agents/browser/live", "POST", wire.browserLiveOpened, options);
  }

  async typeInBrowser(input: BrowserKeyboardInput, options?: CallOptions) {
    return this.empty("/v1/agents/browser/keyboard", "POST", options, checkKeyboard(input));
  }

  async listSignIns(options?: CallOptions) {
    return this.request("/v1/agents/browser/sign-ins", "GET", wire.savedSignIns, options);
  }

  async saveSignIn(input: SaveSignInInput, options?: CallOptions) {
    check(text1, input.site, "request.site");
    check(text1, input.username, "request.username");
    check(text1, input.password, "request.password");
    return this.request("/v1/agents/browser/sign-ins", "POST", wire.savedSignIn, options, defined({ ...input }));
  }

  async updateSignIn(id: string, input: UpdateSignInInput, options?: CallOptions) {
    const path = `/v1/agents/browser/sign-ins/${segment("id", id)}`;
    return this.request(path, "PATCH", wire.savedSignIn, options, defined({ ...input }));
  }

  async deleteSignIn(id: string, options?: CallOptions) {
    return this.empty(`/v1/agents/browser/sign-ins/${segment("id", id)}`, "DELETE", options);
  }

  // Notifications

  async listNotifications(query: NotificationsQuery = {}, options?: CallOptions) {
    const search = queryString([
      ["limit", boundedQuery("limit", query.limit, 1, 100)],
      ["offset", boundedQuery("offset", query.offset, 0, Number.MAX_SAFE_INTEGER)],
      ["unread_only", checkOptional(boolean, query.unread_only, "query.unread_only")],
    ]);
    return this.request(`/v1/agents/notifications${search}`, "GET", wire.notificationPage, options);
  }

  async getNotification(id: string, options?: CallOptions) {
    return this.request(`/v1/agents/notifications/${segment("id", id)}`, "GET", wire.notification, options);
  }

  async getNotificationConversations(options?: CallOptions) {
    return this.request("/v1/agents/notifications/conversations", "GET", wire.notificationConversations, options);
  }

  async readConversationNotifications(chatId: string, options?: CallOptions): Promise<number> {
    const path = `/v1/agents/notifications/conversations/${segment("chat_id", chatId)}/read`;
    return (await this.request(path, "POST", wire.unreadCount, options)).count;
  }

  async getNotificationPreferences(options?: CallOptions) {
    return this.request("/v1/agents/notifications/preferences", "GET", wire.notificationPreferences, options);
  }

  async updateNotificationPreferences(input: NotificationPreferencesUpdate, options?: CallOptions) {
    const path = "/v1/agents/notifications/preferences";
    return this.request(path, "PATCH", wire.notificationPreferences, options, defined({ ...input }));
  }

  async getNotificationPushConfig(options?: CallOptions) {
    return this.request("/v1/agents/notifications/push/config", "GET", wire.notificationPushConfig, options);
  }

  async registerNotificationDevice(input: RegisterDeviceInput, options?: CallOptions) {
    check(identifier, input.installation_id, "request.installation_id");
    check(enumeration("web", "expo"), input.kind, "request.kind");
    return this.request(
      "/v1/agents/notifications/devices",
      "POST",
      wire.notificationDevice,
      options,
      defined({ ...input }),
    );
  }

  async unregisterNotificationDevice(installationId: string, options?: CallOptions) {
    const path = `/v1/agents/notifications/devices/${segment("installation_id", installationId)}`;
    return this.empty(path, "DELETE", options);
  }

  async markNotificationRead(id: string, options?: CallOptions) {
    return this.request(`/v1/agents/notifications/${segment("id", id)}/read`, "POST", wire.notification, options);
  }

  async markAllNotificationsRead(options?: CallOptions): Promise<number> {
    return (await this.request("/v1/agents/notifications/read-all", "POST", wire.unreadCount, options)).count;
  }

  async testNotification(options?: CallOptions) {
    return this.request("/v1/agents/notifications/test", "POST", wire.notification, options);
  }

  // The agent's event stream

  /**
   * Keeps the agent's event stream open, reconnecting after transport
   * failures and 429/5xx answers with a doubling delay. Resolves when the
   * signal fires; rejects on a failure not worth retrying.
   */
  async stream(options: StreamOptions = {}): Promise<void> {
    const initialDelay = options.retryDelayMs ?? 1000;
    const maxDelay = options.maxRetryDelayMs ?? 30_000;
    number(0)(initialDelay, "retryDelayMs");
    number(initialDelay)(maxDelay, "maxRetryDelayMs");
    const signal = options.signal;
    let delay = initialDelay;
    let connected = false;
    while (!signal?.aborted) {
      try {
        let response: Response;
        try {
          response = await this.authorized("/v1/agents/stream", "GET", undefined, { signal }, "text/event-stream");
        } catch (error) {
          if (signal?.aborted || error instanceof PlatformError || error instanceof AuthenticationError) throw error;
          throw new StreamTransportError(error);
        }
        const contentType = response.headers.get("content-type") ?? "";
        if (!contentType.toLowerCase().includes("text/event-stream")) {
          cancelBody(response);
          throw new WireError("headers.content-type", "text/event-stream");
        }
        const body = response.body;
        if (body === null) throw new WireError("body", "readable event stream");
        await options.onConnect?.();
        if (connected) await options.onReconnect?.();
        connected = true;
        delay = initialDelay;
        try {
          await readEventStream(body, (event) => options.onEvent?.(event), signal);
        } finally {
          body.cancel().catch(() => undefined);
        }
        options.onDisconnect?.();
      } catch (error) {
        if (signal?.aborted) return;
        const retry =
          error instanceof StreamTransportError ||
          (error instanceof PlatformError && (error.status === 429 || error.status >= 500));
        if (!retry) throw error;
        options.onDisconnect?.(error);
      }
      try {
        await waitForReconnect(delay, signal);
      } catch {
        return;
      }
      delay = Math.min(maxDelay, delay * 2);
    }
  }
}

const text1 = boundedText(1, Infinity);

function checkRevisionInput(attachmentId: string, expectedCurrentAttachmentId: string) {
  return {
    attachment_id: check(identifier, attachmentId, "request.attachment_id"),
    expected_current_attachment_id: check(
      identifier,
      expectedCurrentAttachmentId,
      "request.expected_current_attachment_id",
    ),
  };
}

function pageQuery(query: PageQuery, maxLimit: number): string {
  return queryString([
    ["limit", boundedQuery("limit", query.limit, 1, maxLimit)],
    ["offset", boundedQuery("offset", query.offset, 0, Number.MAX_SAFE_INTEGER)],
  ]);
}

function checkKeyboard(input: BrowserKeyboardInput): BrowserKeyboardInput {
  const pageId = check(identifier, input.page_id, "request.page_id");
  if ("text" in input && input.text !== undefined) {
    return { page_id: pageId, text: check(boundedText(0, Infinity), input.text, "request.text") };
  }
  if ("key" in input && input.key !== undefined) {
    return { page_id: pageId, key: check(identifier, input.key, "request.key") };
  }
  throw new WireError(REQUEST_PATH, "text or key");
}

export type { OffsetPage };
