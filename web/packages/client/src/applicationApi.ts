/**
 * The feature API used by the screens: one plain function per platform
 * operation, over a request function that maps "/api/…" onto the platform's
 * "/v1/…" paths and adds the bearer token and language.
 */
import { ProblemError, abortError } from "./errors";
import { ApplicationApiError, CLIENT_MESSAGES } from "./messages";
import {
  checkAppState,
  permissionRuleBody,
  type ActivityState,
  type AddSkillSourceInput,
  type AgentFilesQuery,
  type ApprovalDecision,
  type AppsQuery,
  type AuthorizeMcpInput,
  type BrowserKeyboardInput,
  type ConfigSnapshot,
  type CreateAgentInput,
  type CreateJobInput,
  type CreateMemoryInput,
  type CreateSideChatInput,
  type MemoriesQuery,
  type MemoryEditInput,
  type NotificationPreferencesUpdate,
  type NotificationsQuery,
  type PageQuery,
  type RegisterDeviceInput,
  type ReportMessageInput,
  type SaveSignInInput,
  type SkillSourceQuery,
  type SkillsQuery,
  type UpdateGoalInput,
  type UpdateJobInput,
  type UpdateSideChatInput,
  type UpdateSignInInput,
} from "./platformClient";
import { defined, multipartFile, queryString, segment, type QueryValue, type UploadFile } from "./requestParts";
import { customerConfig, type CustomerConfig } from "./wire/customerConfig";
import * as wire from "./wire/schemas";
import { WireError, array, isPlainObject, json, ROOT_PATH, type JsonValue, type Schema } from "./wire/validation";

export type ApplicationRequest = (path: string, init?: RequestInit) => Promise<Response>;

export interface ApiCallOptions {
  readonly signal?: AbortSignal;
}

/** Account calls give up after this long. */
export const ACCOUNT_CALL_TIMEOUT_MS = 10_000;
export const CONVERSATION_PAGE_SIZE = 100;
export const HISTORY_LIMIT = 1000;
export const APP_REVISIONS_LIMIT = 25;
export const CHAT_APPROVALS_LIMIT = 200;
export const SKILL_SOURCE_PAGE_SIZE = 30;

const REQUEST_ID = /^\d+-\d+$/;

function problemFrom(response: Response, body: unknown): ProblemError {
  const source = isPlainObject(body) ? body : {};
  const string = (name: string) => (typeof source[name] === "string" ? (source[name] as string) : undefined);
  const status = typeof source.status === "number" ? source.status : response.status;
  return new ProblemError({
    type: string("type") ?? "about:blank",
    title: string("title") ?? (response.statusText || CLIENT_MESSAGES["web.api.requestFailed"]),
    status,
    detail: string("detail") ?? "",
    instance: string("instance") ?? "",
    code: string("code") ?? `http.${response.status}`,
  });
}

/** Lets a success answer pass; turns any other into a `ProblemError` from its problem document. */
export async function throwIfProblem(response: Response): Promise<void> {
  if (response.ok) return;
  let body: unknown = {};
  try {
    body = await response.json();
  } catch {
    body = {};
  }
  throw problemFrom(response, body);
}

/** Combines the caller's signal with a deadline; the deadline aborts the call. */
function withDeadline(signal: AbortSignal | undefined, milliseconds: number): { signal: AbortSignal; done(): void } {
  const controller = new AbortController();
  const onAbort = () => controller.abort();
  const timer = setTimeout(onAbort, milliseconds);
  signal?.addEventListener("abort", onAbort, { once: true });
  if (signal?.aborted) controller.abort();
  return {
    signal: controller.signal,
    done() {
      clearTimeout(timer);
      signal?.removeEventListener("abort", onAbort);
    },
  };
}

interface ConversationPage {
  readonly items: wire.SideChat[];
  readonly total: number;
}

function revisionBody(attachmentId: string, expectedCurrentAttachmentId: string) {
  return { attachment_id: attachmentId, expected_current_attachment_id: expectedCurrentAttachmentId };
}

function conversationPage(value: unknown, offset: number): ConversationPage {
  if (!isPlainObject(value)) throw new ApplicationApiError("web.api.conversationPageInvalid");
  const { limit, total, items } = value;
  if (
    typeof limit !== "number" ||
    !Number.isInteger(limit) ||
    limit < 1 ||
    limit > CONVERSATION_PAGE_SIZE ||
    value.offset !== offset ||
    typeof total !== "number" ||
    !Number.isInteger(total) ||
    total < 0 ||
    !Array.isArray(items) ||
    items.length > limit
  ) {
    throw new ApplicationApiError("web.api.conversationPageInvalid");
  }
  return { items: array(wire.sideChat)(items, "$.items"), total };
}

export function createApplicationApi(request: ApplicationRequest) {
  async function call(path: string, init: RequestInit = {}, options: ApiCallOptions = {}): Promise<Response> {
    const response = await request(`/api${path}`, { ...init, signal: options.signal ?? init.signal ?? null });
    await throwIfProblem(response);
    return response;
  }

  async function readJson(response: Response, signal?: AbortSignal | null): Promise<unknown> {
    try {
      return await response.json();
    } catch {
      if (signal?.aborted) throw abortError();
      throw new WireError(ROOT_PATH, "JSON response");
    }
  }

  function jsonInit(method: string, body?: unknown): RequestInit {
    if (body === undefined) return { method };
    return { method, headers: { "Content-Type": "application/json" }, body: JSON.stringify(body) };
  }

  async function read<T>(
    path: string,
    schema: Schema<T>,
    method = "GET",
    body?: unknown,
    options: ApiCallOptions = {},
  ): Promise<T> {
    const response = await call(path, jsonInit(method, body), options);
    return schema(await readJson(response, options.signal), ROOT_PATH);
  }

  async function send(path: string, method: string, body?: unknown, options: ApiCallOptions = {}): Promise<void> {
    const response = await call(path, jsonInit(method, body), options);
    response.body?.cancel().catch(() => undefined);
  }

  async function accountCall<T>(
    path: string,
    schema: Schema<T>,
    method: string,
    body: unknown,
    options: ApiCallOptions,
  ) {
    const deadline = withDeadline(options.signal, ACCOUNT_CALL_TIMEOUT_MS);
    try {
      return await read(path, schema, method, body, { signal: deadline.signal });
    } catch (error) {
      if (deadline.signal.aborted) throw abortError();
      throw error;
    } finally {
      deadline.done();
    }
  }

  function query(parameters: ReadonlyArray<readonly [string, QueryValue]>): string {
    return queryString(parameters.map(([name, value]) => [name, value === "" ? undefined : value] as const));
  }

  async function configSnapshot(options: ApiCallOptions = {}): Promise<ConfigSnapshot> {
    const response = await call("/agents/config", { method: "GET" }, options);
    const etag = response.headers.get("etag");
    if (etag === null || etag === "") {
      response.body?.cancel().catch(() => undefined);
      throw new ApplicationApiError("web.api.settingsRevisionMissing");
    }
    return { config: customerConfig(await readJson(response, options.signal), ROOT_PATH), etag };
  }

  function checkAcknowledgement<T extends { readonly request_id: string }>(answer: T): T {
    if (!REQUEST_ID.test(answer.request_id)) throw new ApplicationApiError("web.api.acknowledgementInvalid");
    return answer;
  }

  return {
    // Start-up and sign-in
    getClientConfiguration: async (options?: ApiCallOptions) =>
      read("/client/configuration", wire.clientConfiguration, "GET", undefined, options),
    createDesktopAuthRequest: async (challenge: string, state: string, options?: ApiCallOptions) =>
      read("/client/auth/requests", wire.desktopAuthRequest, "POST", { challenge, state }, options),
    exchangeDesktopAuthRequest: async (requestId: string, verifier: string, options?: ApiCallOptions) =>
      read(
        `/client/auth/requests/${segment("request_id", requestId)}/exchange`,
        wire.desktopAuthExchange,
        "POST",
        { verifier },
        options,
      ),
    getSignupStatus: async (options?: ApiCallOptions) => read("/signups", wire.signupStatus, "GET", undefined, options),
    getOnboardingCatalog: async (options?: ApiCallOptions) =>
      read("/onboarding/catalog", wire.onboardingCatalog, "GET", undefined, options),

    // Account
    getMe: async (options?: ApiCallOptions) => read("/me", wire.account, "GET", undefined, options),
    getAccountDeletion: async (options: ApiCallOptions = {}) =>
      accountCall("/account/deletion", wire.accountDeletionState, "GET", undefined, options),
    deleteAccount: async (input: { readonly apple_authorization_code?: string } = {}, options: ApiCallOptions = {}) => {
      const body = defined({ confirmation: "DELETE", apple_authorization_code: input.apple_authorization_code });
      const state = await accountCall("/account", wire.accountDeletionState, "DELETE", body, options);
      if (state.status === "none") throw new WireError("status", "an accepted account deletion");
      return state;
    },
    getAiConsent: async (options?: ApiCallOptions) =>
      read("/account/ai-consent", wire.aiConsent, "GET", undefined, options),
    setAiConsent: async (granted: boolean, options?: ApiCallOptions) =>
      read("/account/ai-consent", wire.aiConsent, "PUT", { granted }, options),
    getAnalyticsConsent: async (options?: ApiCallOptions) =>
      read("/analytics/consent", wire.analyticsConsent, "GET", undefined, options),
    setAnalyticsConsent: async (enabled: boolean, options?: ApiCallOptions) =>
      read("/analytics/consent", wire.analyticsConsent, "PUT", { enabled }, options),
    getModels: async (options?: ApiCallOptions) => read("/models", wire.modelCatalog, "GET", undefined, options),
    getRoles: async (options?: ApiCallOptions): Promise<JsonValue> => read("/roles", json, "GET", undefined, options),

    // Agent
    /** The agent's status, or null when there is no agent yet. */
    getAgent: async (options: ApiCallOptions = {}): Promise<wire.AgentStatus | null> => {
      const response = await request("/api/agents", { method: "GET", signal: options.signal ?? null });
      if (response.status === 404) {
        let body: unknown;
        try {
          body = await response.json();
        } catch {
          return null;
        }
        if (isPlainObject(body) && body.code === "agent.not_found") return null;
        throw problemFrom(response, body);
      }
      await throwIfProblem(response);
      return wire.agentStatus(await readJson(response, options.signal), ROOT_PATH);
    },
    createAgent: async (input: CreateAgentInput, options?: ApiCallOptions) =>
      read("/agents", wire.agentCreated, "POST", defined({ ...input }), options),
    deleteAgent: async (options?: ApiCallOptions) => send("/agents", "DELETE", undefined, options),
    sayHello: async (options?: ApiCallOptions) => send("/agents/hello", "POST", undefined, options),
    getHomeChat: async (options?: ApiCallOptions) => read("/agents/home", wire.home, "GET", undefined, options),
    /** Opens the agent's event stream; the caller reads the body. */
    openAgentStream: async (options?: ApiCallOptions) =>
      call("/agents/stream", { method: "GET", headers: { Accept: "text/event-stream" } }, options),

    // Conversations
    /** Every side chat (active or archived), read in pages of 100 and de-duplicated by id. */
    listSideChats: async (archived = false, options?: ApiCallOptions): Promise<wire.SideChat[]> => {
      const chats: wire.SideChat[] = [];
      const seen = new Set<string>();
      let offset = 0;
      for (;;) {
        const path = `/agents/chats${query([
          ["archived", archived],
          ["limit", CONVERSATION_PAGE_SIZE],
          ["offset", offset],
        ])}`;
        const response = await call(path, { method: "GET" }, options);
        const page = conversationPage(await readJson(response, options?.signal), offset);
        for (const chat of page.items) {
          if (seen.has(chat.id)) continue;
          seen.add(chat.id);
          chats.push(chat);
        }
        if (page.items.length === 0) {
          if (offset >= page.total) return chats;
          throw new ApplicationApiError("web.api.conversationPageStalled");
        }
        offset += page.items.length;
        if (offset >= page.total) return chats;
      }
    },
    createSideChat: async (input: CreateSideChatInput = {}, options?: ApiCallOptions) =>
      read("/agents/chats", wire.sideChat, "POST", defined({ ...input }), options),
    updateSideChat: async (chat: string, input: UpdateSideChatInput, options?: ApiCallOptions) =>
      read(`/agents/chats/${segment("chat", chat)}`, wire.sideChat, "PATCH", defined({ ...input }), options),
    deleteSideChat: async (chat: string, options?: ApiCallOptions) =>
      send(`/agents/chats/${segment("chat", chat)}`, "DELETE", undefined, options),
    sendChatMessage: async (
      chatId: string,
      input: { readonly text?: string; readonly attachment_ids?: readonly string[]; readonly client_id: string },
      options?: ApiCallOptions,
    ) => {
      const text = input.text?.trim();
      const body = defined({
        text: text === undefined || text === "" ? undefined : text,
        attachment_ids: input.attachment_ids === undefined ? undefined : [...input.attachment_ids],
        client_id: input.client_id,
      });
      const answer = await read(
        `/agents/chats/${segment("chat_id", chatId)}/messages`,
        wire.accepted,
        "POST",
        body,
        options,
      );
      return checkAcknowledgement(answer);
    },
    uploadChatAttachment: async (chatId: string, file: UploadFile, options?: ApiCallOptions) => {
      const multipart = await multipartFile(file);
      const response = await call(
        `/agents/chats/${segment("chat_id", chatId)}/attachments`,
        {
          method: "POST",
          headers: { "Content-Type": multipart.contentType },
          body: multipart.body as Uint8Array<ArrayBuffer>,
        },
        options,
      );
      const value = await readJson(response, options?.signal);
      if (!isPlainObject(value) || typeof value.id !== "string" || value.id === "") {
        throw new ApplicationApiError("web.api.uploadWithoutIdentity");
      }
      return wire.attachment(value, ROOT_PATH);
    },
    interruptChat: async (chatId: string, options?: ApiCallOptions) =>
      read(`/agents/chats/${segment("chat_id", chatId)}/interrupt`, wire.accepted, "POST", undefined, options),
    getChatRequest: async (chatId: string, requestId: string, options?: ApiCallOptions) => {
      const path = `/agents/chats/${segment("chat_id", chatId)}/requests/${segment("request_id", requestId)}`;
      const answer = await read(path, wire.requestRead, "GET", undefined, options);
      if (answer.chat_id !== chatId || answer.request_id !== requestId) {
        throw new ApplicationApiError("web.api.acknowledgementMismatch");
      }
      return checkAcknowledgement(answer);
    },
    listChatHistory: async (sessionId: string, beforeId?: string, options?: ApiCallOptions) =>
      read(
        `/agents/sessions/${segment("session_id", sessionId)}/messages${query([
          ["limit", HISTORY_LIMIT],
          ["before_id", beforeId],
        ])}`,
        wire.historyPage,
        "GET",
        undefined,
        options,
      ),
    /** An attachment's content as a blob of the expected media type. */
    fetchAttachment: async (id: string, mediaType?: string, options?: ApiCallOptions): Promise<Blob> => {
      const response = await call(
        `/agents/attachments/${segment("id", id)}`,
        { method: "GET", headers: { Accept: "*/*" } },
        options,
      );
      const bytes = await response.arrayBuffer();
      return new Blob([bytes], { type: mediaType ?? response.headers.get("content-type") ?? "" });
    },
    reportMessage: async (messageId: string, input: ReportMessageInput, options?: ApiCallOptions) =>
      read(
        `/agents/messages/${segment("message_id", messageId)}/report`,
        wire.messageReportFiled,
        "POST",
        defined({ reason: input.reason, note: input.note }),
        options,
      ),
    search: async (term: string, limit?: number, options?: ApiCallOptions) =>
      read(
        `/agents/search${query([
          ["q", term],
          ["limit", limit],
        ])}`,
        wire.searchResults,
        "GET",
        undefined,
        options,
      ),
    stopHelper: async (helperId: string, options?: ApiCallOptions) =>
      read(`/agents/helpers/${segment("helper_id", helperId)}/stop`, wire.helperStop, "POST", undefined, options),

    // Files
    listAgentFiles: async (input: AgentFilesQuery = {}, options?: ApiCallOptions) =>
      read(
        `/agents/files${query([
          ["limit", input.limit],
          ["offset", input.offset],
          ["q", input.q?.trim()],
          ["origin", input.origin],
          ["kind", input.kind],
          ["since", input.since],
        ])}`,
        wire.agentFilePage,
        "GET",
        undefined,
        options,
      ),
    renameAgentFile: async (id: string, title: string, options?: ApiCallOptions) =>
      read(`/agents/attachments/${segment("id", id)}`, wire.agentFile, "PATCH", { title: title.trim() }, options),
    deleteAgentFile: async (id: string, options?: ApiCallOptions) =>
      send(`/agents/attachments/${segment("id", id)}`, "DELETE", undefined, options),
    listAgentFileReferences: async (id: string, options?: ApiCallOptions) =>
      (
        await read(
          `/agents/attachments/${segment("id", id)}/references`,
          wire.attachmentReferencePage,
          "GET",
          undefined,
          options,
        )
      ).items,

    // Generated apps
    resolveApp: async (attachmentId: string, options?: ApiCallOptions) =>
      read("/agents/apps", wire.generatedApp, "POST", { attachment_id: attachmentId }, options),
    getAttachmentApp: async (attachmentId: string, options?: ApiCallOptions) =>
      read(
        `/agents/apps/attachments/${segment("attachment_id", attachmentId)}`,
        wire.generatedApp,
        "GET",
        undefined,
        options,
      ),
    /** Keeps an interactive answer in the library, with the values filled in. */
    keepApp: async (attachmentId: string, values?: JsonValue, options?: ApiCallOptions) =>
      read("/agents/apps/keep", wire.generatedApp, "POST", defined({ attachment_id: attachmentId, values }), options),
    getAppState: async (appId: string, options?: ApiCallOptions) =>
      read(`/agents/apps/${segment("app_id", appId)}/state`, wire.appState, "GET", undefined, options),
    saveAppState: async (
      appId: string,
      attachmentId: string,
      data: JsonValue,
      revision: number,
      options?: ApiCallOptions,
    ) => {
      const body = checkAppState({ attachment_id: attachmentId, data, revision });
      return read(`/agents/apps/${segment("app_id", appId)}/state`, wire.appState, "PUT", body, options);
    },
    publishAppRevision: async (
      appId: string,
      attachmentId: string,
      expectedCurrentAttachmentId: string,
      options?: ApiCallOptions,
    ) =>
      read(
        `/agents/apps/${segment("app_id", appId)}/revisions`,
        wire.generatedApp,
        "POST",
        revisionBody(attachmentId, expectedCurrentAttachmentId),
        options,
      ),
    listAppRevisions: async (appId: string, offset?: number, options?: ApiCallOptions) =>
      read(
        `/agents/apps/${segment("app_id", appId)}/revisions${query([
          ["limit", APP_REVISIONS_LIMIT],
          ["offset", offset],
        ])}`,
        wire.appRevisionPage,
        "GET",
        undefined,
        options,
      ),
    restoreAppRevision: async (
      appId: string,
      attachmentId: string,
      expectedCurrentAttachmentId: string,
      options?: ApiCallOptions,
    ) =>
      read(
        `/agents/apps/${segment("app_id", appId)}/restore`,
        wire.generatedApp,
        "POST",
        revisionBody(attachmentId, expectedCurrentAttachmentId),
        options,
      ),

    // Activity
    listActivity: async (state?: ActivityState, limit?: number, offset?: number, options?: ApiCallOptions) =>
      read(
        `/agents/activity${query([
          ["state", state],
          ["limit", limit],
          ["offset", offset],
        ])}`,
        wire.activityRunPage,
        "GET",
        undefined,
        options,
      ),
    getActivityRun: async (runId: string, options?: ApiCallOptions) =>
      read(`/agents/activity/${segment("run_id", runId)}`, wire.activityDetail, "GET", undefined, options),

    // Scheduled tasks and reminders
    listJobs: async (input: PageQuery = {}, options?: ApiCallOptions) =>
      (
        await read(
          `/agents/jobs${query([
            ["limit", input.limit],
            ["offset", input.offset],
          ])}`,
          wire.jobPage,
          "GET",
          undefined,
          options,
        )
      ).items,
    createJob: async (input: CreateJobInput, options?: ApiCallOptions) =>
      read("/agents/jobs", wire.job, "POST", defined({ ...input }), options),
    updateJob: async (id: string, input: UpdateJobInput, options?: ApiCallOptions) =>
      read(`/agents/jobs/${segment("id", id)}`, wire.job, "PATCH", defined({ ...input }), options),
    deleteJob: async (id: string, options?: ApiCallOptions) =>
      send(`/agents/jobs/${segment("id", id)}`, "DELETE", undefined, options),
    triggerJob: async (id: string, options?: ApiCallOptions) =>
      read(`/agents/jobs/${segment("id", id)}/trigger`, wire.job, "POST", undefined, options),
    snoozeReminder: async (id: string, runAt: string, options?: ApiCallOptions) =>
      read(`/agents/jobs/${segment("id", id)}/snooze`, wire.job, "POST", { run_at: runAt }, options),
    completeReminder: async (id: string, options?: ApiCallOptions) =>
      read(`/agents/jobs/${segment("id", id)}/complete`, wire.job, "POST", undefined, options),

    // Approvals and permissions
    listApprovals: async (input: PageQuery = {}, options?: ApiCallOptions) =>
      (
        await read(
          `/agents/approvals${query([
            ["limit", input.limit],
            ["offset", input.offset],
          ])}`,
          wire.approvalPage,
          "GET",
          undefined,
          options,
        )
      ).items,
    listChatApprovals: async (chatId: string, options?: ApiCallOptions) =>
      (
        await read(
          `/agents/approvals${query([
            ["chat_id", chatId],
            ["limit", CHAT_APPROVALS_LIMIT],
          ])}`,
          wire.approvalPage,
          "GET",
          undefined,
          options,
        )
      ).items,
    resolveApproval: async (id: string, decision: ApprovalDecision, remember = false, options?: ApiCallOptions) =>
      read(`/agents/approvals/${segment("id", id)}/resolve`, wire.approval, "POST", { decision, remember }, options),
    getPermissions: async (options?: ApiCallOptions) =>
      read("/agents/permissions", wire.permissionSettings, "GET", undefined, options),
    createPermissionRule: async (input: wire.PermissionRuleInput, options?: ApiCallOptions) =>
      read("/agents/permissions", wire.permissionRule, "POST", permissionRuleBody(input), options),
    updatePermissionRule: async (id: string, input: wire.PermissionRuleInput, options?: ApiCallOptions) =>
      read(
        `/agents/permissions/${segment("id", id)}`,
        wire.permissionRule,
        "PATCH",
        permissionRuleBody(input),
        options,
      ),
    deletePermissionRule: async (id: string, options?: ApiCallOptions) =>
      send(`/agents/permissions/${segment("id", id)}`, "DELETE", undefined, options),
    savePermissionRules: async (rules: readonly wire.PermissionRuleChange[], options?: ApiCallOptions) =>
      read(
        "/agents/permissions/batch",
        wire.permissionSettings,
        "POST",
        {
          rules: rules.map((rule) =>
            rule.id === undefined ? permissionRuleBody(rule) : { id: rule.id, ...permissionRuleBody(rule) },
          ),
        },
        options,
      ),

    // Agent configuration
    getConfig: async (options?: ApiCallOptions): Promise<CustomerConfig> => (await configSnapshot(options)).config,
    getConfigSnapshot: async (options?: ApiCallOptions) => configSnapshot(options),
    /** Reads the configuration, applies `change` to the validated document, validates it again and writes it back. */
    updateConfig: async (
      change: (config: CustomerConfig) => CustomerConfig,
      options?: ApiCallOptions,
    ): Promise<CustomerConfig> => {
      const snapshot = await configSnapshot(options);
      const next = customerConfig(change(snapshot.config), "config");
      const response = await call(
        "/agents/config",
        {
          method: "PUT",
          headers: { "Content-Type": "application/json", "If-Match": snapshot.etag },
          body: JSON.stringify(next),
        },
        options,
      );
      return customerConfig(await readJson(response, options?.signal), ROOT_PATH);
    },

    // Memories
    listMemories: async (input: MemoriesQuery = {}, options?: ApiCallOptions) =>
      read(
        `/agents/memories${query([
          ["kind", input.kind],
          ["project_id", input.project_id],
          ["roots_only", input.roots_only],
          ["q", input.q],
          ["limit", input.limit],
          ["offset", input.offset],
        ])}`,
        wire.memoryPage,
        "GET",
        undefined,
        options,
      ),
    getMemory: async (id: string, options?: ApiCallOptions) =>
      read(`/agents/memories/${segment("id", id)}`, wire.memory, "GET", undefined, options),
    createMemory: async (input: CreateMemoryInput, options?: ApiCallOptions) =>
      read("/agents/memories", wire.memory, "POST", defined({ ...input }), options),
    startMemoryEdit: async (input: MemoryEditInput, options?: ApiCallOptions) =>
      read("/agents/memories/edits", wire.memoryEditAccepted, "POST", defined({ ...input }), options),
    deleteMemory: async (id: string, version: number, options?: ApiCallOptions) =>
      send(`/agents/memories/${segment("id", id)}${query([["version", version]])}`, "DELETE", undefined, options),

    // Goals
    listGoals: async (options?: ApiCallOptions) =>
      (await read("/agents/goals", wire.goalPage, "GET", undefined, options)).items,
    listGoalSuggestions: async (options?: ApiCallOptions) =>
      (await read("/agents/goals/suggestions", wire.goalSuggestionPage, "GET", undefined, options)).items,
    updateGoal: async (id: string, input: UpdateGoalInput, options?: ApiCallOptions) =>
      read(
        `/agents/goals/${segment("id", id)}`,
        wire.goal,
        "PATCH",
        defined({ status: input.status, title: input.title?.trim(), plan: input.plan?.trim() }),
        options,
      ),
    deleteGoal: async (id: string, options?: ApiCallOptions) =>
      send(`/agents/goals/${segment("id", id)}`, "DELETE", undefined, options),

    // Ideas
    listIdeas: async (options?: ApiCallOptions) => read("/agents/ideas", wire.ideasView, "GET", undefined, options),
    startIdea: async (id: string, options?: ApiCallOptions) =>
      read(`/agents/ideas/${segment("id", id)}/start`, wire.ideaStarted, "POST", undefined, options),
    snoozeIdea: async (id: string, days: number, options?: ApiCallOptions) =>
      send(`/agents/ideas/${segment("id", id)}/snooze`, "POST", { days }, options),
    dismissIdea: async (id: string, options?: ApiCallOptions) =>
      send(`/agents/ideas/${segment("id", id)}/dismiss`, "POST", undefined, options),
    restoreIdea: async (id: string, options?: ApiCallOptions) =>
      send(`/agents/ideas/${segment("id", id)}/restore`, "POST", undefined, options),
    markIdeasSeen: async (options?: ApiCallOptions) => send("/agents/ideas/seen", "POST", undefined, options),
    refreshIdeas: async (options?: ApiCallOptions) =>
      read("/agents/ideas/refresh", wire.ideaRefreshRequested, "POST", undefined, options),

    // Integrations
    browseIntegrations: async (input: AppsQuery = {}, options?: ApiCallOptions) =>
      read(
        `/agents/integrations${query([
          ["category", input.category],
          ["search", input.search],
          ["cursor", input.cursor],
          ["limit", input.limit],
        ])}`,
        wire.appPage,
        "GET",
        undefined,
        options,
      ),
    listConnectedIntegrations: async (options?: ApiCallOptions) =>
      read("/agents/integrations/connected", array(wire.app), "GET", undefined, options),
    listIntegrationCategories: async (options?: ApiCallOptions) =>
      read("/agents/integrations/categories", array(wire.appCategory), "GET", undefined, options),
    getIntegration: async (slug: string, options?: ApiCallOptions) =>
      read(`/agents/integrations/${segment("slug", slug)}`, wire.appDetail, "GET", undefined, options),
    connectIntegration: async (slug: string, options?: ApiCallOptions) =>
      read("/agents/integrations/connect", wire.appConnection, "POST", { slug }, options),
    disconnectIntegration: async (connectedAccountId: string, options?: ApiCallOptions) =>
      send("/agents/integrations/disconnect", "POST", { connected_account_id: connectedAccountId }, options),
    setIntegrationEnabled: async (slug: string, enabled: boolean, options?: ApiCallOptions) =>
      send("/agents/integrations/enabled", "POST", { slug, enabled }, options),
    setDefaultIntegrationAccount: async (slug: string, connectedAccountId: string, options?: ApiCallOptions) =>
      send(
        "/agents/integrations/accounts/default",
        "POST",
        { slug, connected_account_id: connectedAccountId },
        options,
      ),
    uninstallIntegration: async (slug: string, options?: ApiCallOptions) =>
      send("/agents/integrations/uninstall", "POST", { slug }, options),

    // Connectors
    listMcpServers: async (options?: ApiCallOptions) => read("/agents/mcp", wire.mcpServers, "GET", undefined, options),
    createMcpServer: async (input: wire.McpServerCreate, options?: ApiCallOptions) =>
      read("/agents/mcp", wire.mcpServer, "POST", wire.mcpServerCreate(input, "request"), options),
    updateMcpServer: async (name: string, input: wire.McpServerUpdate, options?: ApiCallOptions) =>
      read(
        `/agents/mcp/${segment("name", name)}`,
        wire.mcpServer,
        "PATCH",
        wire.mcpServerUpdate(input, "request"),
        options,
      ),
    deleteMcpServer: async (name: string, options?: ApiCallOptions) =>
      send(`/agents/mcp/${segment("name", name)}`, "DELETE", undefined, options),
    /** Tests a saved connector (by name) or an unsaved definition. */
    testMcpServer: async (server: string | wire.McpServerCreate, options?: ApiCallOptions) =>
      typeof server === "string"
        ? read(`/agents/mcp/${segment("name", server)}/test`, wire.mcpDiscovery, "POST", undefined, options)
        : read("/agents/mcp/test", wire.mcpDiscovery, "POST", wire.mcpServerCreate(server, "request"), options),
    authorizeMcpServer: async (name: string, input: AuthorizeMcpInput = {}, options?: ApiCallOptions) =>
      read(`/agents/mcp/${segment("name", name)}/oauth`, wire.mcpAuthorization, "POST", defined({ ...input }), options),
    completeMcpAuthorization: async (completion: string, options?: ApiCallOptions) =>
      read("/agents/mcp/oauth/complete", wire.mcpAuthorizationCompleted, "POST", { completion }, options),

    // Skills
    browseSkills: async (input: SkillsQuery = {}, options?: ApiCallOptions) =>
      read(
        `/agents/skills${query([
          ["view", input.view],
          ["page", input.page],
          ["per_page", input.per_page],
          ["search", input.search],
        ])}`,
        wire.skillPage,
        "GET",
        undefined,
        options,
      ),
    getSkill: async (id: string, options?: ApiCallOptions) =>
      read(`/agents/skills/detail${query([["id", id]])}`, wire.skillDetail, "GET", undefined, options),
    listInstalledSkills: async (options?: ApiCallOptions) =>
      read("/agents/skills/installed", array(wire.installedSkill), "GET", undefined, options),
    installSkill: async (id: string, options?: ApiCallOptions) =>
      send("/agents/skills/install", "POST", { id }, options),
    uninstallSkill: async (id: string, options?: ApiCallOptions) =>
      send("/agents/skills/uninstall", "POST", { id }, options),
    setSkillEnabled: async (id: string, enabled: boolean, options?: ApiCallOptions) =>
      send("/agents/skills/enabled", "POST", { id, enabled }, options),
    listSkillSources: async (options?: ApiCallOptions) =>
      read("/agents/skills/sources", array(wire.skillSource), "GET", undefined, options),
    addSkillSource: async (input: AddSkillSourceInput, options?: ApiCallOptions) =>
      read("/agents/skills/sources", wire.skillSource, "POST", defined({ ...input }), options),
    removeSkillSource: async (id: string, options?: ApiCallOptions) =>
      send("/agents/skills/sources/remove", "POST", { id }, options),
    browseSkillSource: async (id: string, input: SkillSourceQuery = {}, options?: ApiCallOptions) =>
      read(
        `/agents/skills/sources/${segment("id", id)}/skills${query([
          ["page", input.page],
          ["per_page", input.per_page ?? SKILL_SOURCE_PAGE_SIZE],
          ["search", input.search],
        ])}`,
        wire.skillPage,
        "GET",
        undefined,
        options,
      ),

    // The agent's browser and saved sign-ins
    /** The live view of the agent's browser, or null when there is none. */
    watchBrowser: async (options?: ApiCallOptions): Promise<wire.BrowserLive | null> => {
      const live = await read("/agents/browser/live", wire.browserLive, "GET", undefined, options);
      return live.url === null || live.page_id === null ? null : { url: live.url, page_id: live.page_id };
    },
    openBrowserLive: async (options?: ApiCallOptions) =>
      read("/agents/browser/live", wire.browserLiveOpened, "POST", undefined, options),
    typeInBrowser: async (input: BrowserKeyboardInput, options?: ApiCallOptions) =>
      send("/agents/browser/keyboard", "POST", { ...input }, options),
    listSignIns: async (options?: ApiCallOptions) =>
      read("/agents/browser/sign-ins", wire.savedSignIns, "GET", undefined, options),
    saveSignIn: async (input: SaveSignInInput, options?: ApiCallOptions) =>
      read("/agents/browser/sign-ins", wire.savedSignIn, "POST", defined({ ...input }), options),
    updateSignIn: async (id: string, input: UpdateSignInInput, options?: ApiCallOptions) =>
      read(`/agents/browser/sign-ins/${segment("id", id)}`, wire.savedSignIn, "PATCH", defined({ ...input }), options),
    deleteSignIn: async (id: string, options?: ApiCallOptions) =>
      send(`/agents/browser/sign-ins/${segment("id", id)}`, "DELETE", undefined, options),

    // Notifications
    listNotifications: async (input: NotificationsQuery = {}, options?: ApiCallOptions) =>
      read(
        `/agents/notifications${query([
          ["limit", input.limit],
          ["offset", input.offset],
          ["unread_only", input.unread_only],
        ])}`,
        wire.notificationPage,
        "GET",
        undefined,
        options,
      ),
    getNotification: async (id: string, options?: ApiCallOptions) =>
      read(`/agents/notifications/${segment("id", id)}`, wire.notification, "GET", undefined, options),
    getNotificationConversations: async (options?: ApiCallOptions) =>
      read("/agents/notifications/conversations", wire.notificationConversations, "GET", undefined, options),
    readConversationNotifications: async (chatId: string, options?: ApiCallOptions) =>
      (
        await read(
          `/agents/notifications/conversations/${segment("chat_id", chatId)}/read`,
          wire.unreadCount,
          "POST",
          undefined,
          options,
        )
      ).count,
    getNotificationPreferences: async (options?: ApiCallOptions) =>
      read("/agents/notifications/preferences", wire.notificationPreferences, "GET", undefined, options),
    updateNotificationPreferences: async (input: NotificationPreferencesUpdate, options?: ApiCallOptions) =>
      read("/agents/notifications/preferences", wire.notificationPreferences, "PATCH", defined({ ...input }), options),
    getNotificationPushConfig: async (options?: ApiCallOptions) =>
      read("/agents/notifications/push/config", wire.notificationPushConfig, "GET", undefined, options),
    registerNotificationDevice: async (input: RegisterDeviceInput, options?: ApiCallOptions) =>
      read("/agents/notifications/devices", wire.notificationDevice, "POST", defined({ ...input }), options),
    unregisterNotificationDevice: async (installationId: string, options?: ApiCallOptions) =>
      send(`/agents/notifications/devices/${segment("installation_id", installationId)}`, "DELETE", undefined, options),
    markNotificationRead: async (id: string, options?: ApiCallOptions) =>
      read(`/agents/notifications/${segment("id", id)}/read`, wire.notification, "POST", undefined, options),
    markAllNotificationsRead: async (options?: ApiCallOptions) =>
      (await read("/agents/notifications/read-all", wire.unreadCount, "POST", undefined, options)).count,
    testNotification: async (options?: ApiCallOptions) =>
      read("/agents/notifications/test", wire.notification, "POST", undefined, options),
  };
}

export type ApplicationApi = ReturnType<typeof createApplicationApi>;
