/** Validators for every record the platform sends. Unknown members are dropped. */
import {
  WireError,
  absent,
  array,
  authProof,
  boolean,
  count,
  elementPath,
  enumeration,
  extend,
  httpUrl,
  identifier,
  integer,
  isPlainObject,
  json,
  jsonObject,
  memberPath,
  nullable,
  number,
  object,
  offsetPage,
  optional,
  refine,
  text,
  timestamp,
  ROOT_PATH,
  type Infer,
  type Schema,
} from "./validation";

// Shared enumerations

export const runSource = enumeration("chat", "task", "trigger", "check_in", "job", "reminder");
export const runStatus = enumeration("running", "done", "failed", "stopped");
export const approvalStatus = enumeration("pending", "approved", "denied", "expired");
export const memoryKind = enumeration("you", "topic", "area", "person", "project");
export const streamRequestStatus = enumeration("queued", "assigned", "unanswered");
export const permissionCategory = enumeration("read", "write", "send", "delete", "share", "pay", "unknown");
export const goalCategory = enumeration(
  "health",
  "money",
  "learning",
  "relationships",
  "work",
  "home",
  "travel",
  "other",
);
export const libraryKind = enumeration("tool", "image", "document", "spreadsheet", "presentation");
export const notificationKind = enumeration("approval", "task", "check_in", "reply", "reminder");

export type RunSource = Infer<typeof runSource>;
export type RunStatus = Infer<typeof runStatus>;
export type ApprovalStatus = Infer<typeof approvalStatus>;
export type MemoryKind = Infer<typeof memoryKind>;
export type PermissionCategory = Infer<typeof permissionCategory>;
export type GoalCategory = Infer<typeof goalCategory>;
export type LibraryKind = Infer<typeof libraryKind>;
export type NotificationKind = Infer<typeof notificationKind>;

// Client bootstrap and sign-in

export const clientConfiguration = object({ dashboard_url: httpUrl, signups_enabled: boolean });
export const signupStatus = object({ enabled: boolean });
export const onboardingCatalog = object({
  focuses: array(object({ id: identifier, name: text, description: text })),
  vibes: array(object({ id: identifier, name: text, sample: text })),
});
export const desktopAuthRequest = object({
  request_id: authProof(43, 43),
  authorize_url: httpUrl,
  expires_at: timestamp,
  verification_code: identifier,
});

export type DesktopAuthExchange =
  { readonly status: "pending" | "denied" | "expired" } | { readonly status: "approved"; readonly token_hash: string };

const exchangeStatus = object({ status: enumeration("pending", "denied", "expired", "approved") });
const approvedExchange = object({ status: enumeration("approved"), token_hash: identifier });

export const desktopAuthExchange: Schema<DesktopAuthExchange> = (value, path = ROOT_PATH) => {
  const { status } = exchangeStatus(value, path);
  return status === "approved" ? approvedExchange(value, path) : { status };
};

// Account and agent

export const account = object({
  customer_id: nullable(identifier),
  dashboard_url: httpUrl,
  group: text,
  status: text,
});

export const accountDeletionState = refine(
  object({
    status: enumeration("none", "deleting", "failed", "deleted"),
    requested_at: nullable(timestamp),
    completed_at: nullable(timestamp),
    error_code: nullable(text),
  }),
  (state, path) => {
    if ((state.requested_at === null) !== (state.status === "none")) {
      throw new WireError(memberPath(path, "requested_at"), "a request time for an account deletion");
    }
    if ((state.completed_at !== null) !== (state.status === "deleted")) {
      throw new WireError(memberPath(path, "completed_at"), "a completion time only for confirmed deletion");
    }
    if (state.error_code !== null && state.status !== "failed") {
      throw new WireError(memberPath(path, "error_code"), "an error code only for failed deletion");
    }
    return state;
  },
);

export const aiConsent = object({ granted_at: nullable(timestamp) });
export const analyticsConsent = object({ enabled: nullable(boolean) });
export const agentCreated = object({
  customer_id: identifier,
  status: text,
  namespace: identifier,
  last_provision_error: nullable(text),
});
export const agentStatus = object({
  customer_id: identifier,
  status: text,
  model: text,
  last_provision_error: nullable(text),
});
export const modelList = object({
  items: array(
    object({
      id: identifier,
      name: text,
      label: text,
      description: text,
      provider: text,
      provider_name: text,
      context_length: count,
      input_cost_per_mtok: number(),
      output_cost_per_mtok: number(),
      capabilities: object({ vision: boolean, tools: boolean, reasoning: boolean }),
      recommended: boolean,
      supports_vision: boolean,
    }),
  ),
});
/** One model as the model picker reads it: the plan tier and the cost of a message may be missing. */
export const modelCatalogItem = object({
  id: identifier,
  name: text,
  label: text,
  description: text,
  provider: identifier,
  provider_name: text,
  context_length: count,
  capabilities: object({ vision: boolean, tools: boolean, reasoning: boolean }),
  recommended: boolean,
  tier: absent(text),
  credits_per_message: absent(number(0)),
});
/** The model catalogue: an "items" array whose invalid models are left out, so one bad entry hides only itself. */
export const modelCatalog: Schema<{ items: Infer<typeof modelCatalogItem>[] }> = (value, path = ROOT_PATH) => {
  if (!isPlainObject(value)) throw new WireError(path, "object");
  const items = value.items;
  if (!Array.isArray(items)) throw new WireError(memberPath(path, "items"), "array");
  const models: Infer<typeof modelCatalogItem>[] = [];
  items.forEach((item, index) => {
    try {
      models.push(modelCatalogItem(item, elementPath(memberPath(path, "items"), index)));
    } catch (error) {
      if (!(error instanceof WireError)) throw error;
    }
  });
  return { items: models };
};
export const home = object({ id: identifier, chat_id: identifier, created_at: timestamp, updated_at: timestamp });

// Conversation

export const attachment = object({
  id: identifier,
  filename: text,
  media_type: text,
  size: count,
  title: nullable(text),
});

const chatReadFields = {
  id: identifier,
  chat_id: identifier,
  title: nullable(text),
  created_at: timestamp,
  updated_at: timestamp,
};
export const chatRead = object(chatReadFields);
export const sideChat = object(extend(chatReadFields, { archived_at: nullable(timestamp) }));
export const accepted = object({ chat_id: identifier, request_id: identifier });

export const historyMessage = object({
  id: identifier,
  entry_id: nullable(identifier),
  run_id: nullable(identifier),
  request_id: nullable(identifier),
  session_id: identifier,
  role: identifier,
  content: text,
  tool_calls: nullable(array(json)),
  tool_call_id: nullable(text),
  is_error: nullable(boolean),
  name: nullable(text),
  custom_type: nullable(text),
  source: nullable(runSource),
  label: nullable(text),
  attachments: nullable(array(attachment)),
  error_code: optional(nullable(text)),
  app: optional(nullable(text)),
  created_at: timestamp,
});
export const historyPage = object({
  items: array(historyMessage),
  limit: integer(1, 1000),
  total: count,
  next_before_id: nullable(identifier),
});
export const MESSAGE_REPORT_REASONS = ["harmful", "inaccurate", "inappropriate", "other"] as const;
export const messageReportReason = enumeration(...MESSAGE_REPORT_REASONS);
export const messageReportFiled = object({ id: identifier });
export const helperStop = object({ helper_id: identifier, request_id: identifier });

export const agentFile = object({
  id: identifier,
  filename: text,
  media_type: text,
  size: count,
  title: nullable(text),
  created_at: timestamp,
  chat_id: identifier,
  origin: enumeration("user", "agent"),
  chat_title: nullable(text),
  home: boolean,
});
export const attachmentReference = object({ chat_id: identifier, title: nullable(text), home: boolean });

export const searchResults = object({
  messages: array(
    object({
      id: identifier,
      chat_id: identifier,
      side_chat_id: nullable(identifier),
      role: enumeration("user", "assistant"),
      snippet: text,
      created_at: timestamp,
    }),
  ),
  chats: array(
    object({
      id: identifier,
      chat_id: identifier,
      title: nullable(text),
      updated_at: timestamp,
      archived_at: nullable(timestamp),
    }),
  ),
  files: array(agentFile),
  activity: array(
    object({ run_id: identifier, title: text, source: runSource, label: nullable(text), started_at: timestamp }),
  ),
});

// Request state: the delivery state of one sent message

const requestStatus = enumeration("queued", "assigned", "unanswered", "unknown");

interface RequestIdentity {
  readonly status: string;
  readonly run_id: string | null;
  readonly input_entry_id: string | null;
}

/** The assignment rules shared by the stream's request state and the request lookup. */
export function checkRequestAssignment<T extends RequestIdentity>(request: T, path: string): T {
  if ((request.run_id !== null) !== (request.status === "assigned")) {
    throw new WireError(memberPath(path, "run_id"), "run identity only for an assigned request");
  }
  if (request.status === "assigned" && request.input_entry_id === null) {
    throw new WireError(memberPath(path, "input_entry_id"), "placed input identity for an assigned request");
  }
  if ((request.status === "queued" || request.status === "unknown") && request.input_entry_id !== null) {
    throw new WireError(memberPath(path, "input_entry_id"), "no placed input identity for a queued or unknown request");
  }
  return request;
}

export const requestRead = refine(
  object({
    request_id: identifier,
    chat_id: identifier,
    run_id: nullable(identifier),
    input_entry_id: nullable(identifier),
    source: nullable(runSource),
    label: nullable(text),
    error: nullable(text),
    status: requestStatus,
    reason: nullable(enumeration("unknown_or_expired")),
  }),
  (request, path) => {
    checkRequestAssignment(request, path);
    if (request.status === "unknown") {
      if (request.reason !== "unknown_or_expired") {
        throw new WireError(memberPath(path, "reason"), "unknown_or_expired for an unknown request");
      }
      for (const name of ["source", "label", "error"] as const) {
        if (request[name] !== null) {
          throw new WireError(memberPath(path, name), "no request metadata for an unknown request");
        }
      }
    } else {
      if (request.reason !== null) {
        throw new WireError(memberPath(path, "reason"), "known request source with no unknown reason");
      }
      if (request.source === null) {
        throw new WireError(memberPath(path, "source"), "known request source with no unknown reason");
      }
    }
    return request;
  },
);

// Activity, jobs, approvals and permissions

const activityRunFields = {
  task: optional(nullable(text)),
  helper_id: optional(nullable(text)),
  output: optional(nullable(text)),
  run_id: identifier,
  chat_id: identifier,
  source: runSource,
  label: nullable(text),
  status: runStatus,
  error: nullable(text),
  started_at: timestamp,
  ended_at: nullable(timestamp),
  step_count: count,
  response_entry_ids: nullable(array(identifier)),
};
export const activityRun = object(activityRunFields);
export const activityStep = object({
  tool_call_id: identifier,
  name: text,
  arguments: json,
  is_error: nullable(boolean),
  preview: optional(nullable(text)),
  started_at: timestamp,
  ended_at: nullable(timestamp),
});
export const activityDetail = object(extend(activityRunFields, { steps: array(activityStep) }));

export const jobKind = enumeration("task", "reminder");
export const job = object({
  kind: jobKind,
  chat_id: nullable(identifier),
  id: identifier,
  name: text,
  schedule: text,
  timezone: text,
  prompt: text,
  enabled: boolean,
  next_run_at: nullable(timestamp),
  last_run_at: nullable(timestamp),
  last_status: text,
  created_at: timestamp,
  updated_at: timestamp,
  last_run: nullable(
    object({ run_id: identifier, status: runStatus, started_at: timestamp, ended_at: nullable(timestamp) }),
  ),
});

export const permissionScope = object({
  hostname: optional(identifier),
  recipient: optional(identifier),
  account: optional(identifier),
});
export const permissionEffect = enumeration("allow", "ask", "deny");
const permissionRuleInputFields = { action: identifier, effect: permissionEffect, scope: permissionScope };
export const permissionRuleInput = object(permissionRuleInputFields);
export const permissionRule = object(extend({ id: identifier }, permissionRuleInputFields));
export const permissionRuleChange = object(extend({ id: optional(identifier) }, permissionRuleInputFields));

const actionCategories: Schema<Record<string, PermissionCategory>> = (value, path = ROOT_PATH) => {
  const source = jsonObject(value, path);
  const result: Record<string, PermissionCategory> = {};
  for (const [name, category] of Object.entries(source)) {
    const memberAt = memberPath(path, name);
    identifier(name, memberAt);
    result[name] = permissionCategory(category, memberAt);
  }
  return result;
};

export const permissionSettings = object({
  rules: array(permissionRule),
  defaults: object({
    effect: enumeration("ask"),
    allow_actions: array(identifier),
    allow_categories: array(permissionCategory),
    categories: actionCategories,
  }),
});
export const permissionAction = object({
  name: identifier,
  app: absent(identifier),
  category: permissionCategory,
  scope: permissionScope,
  can_remember: boolean,
});
export const approval = object({
  delivery_chat_id: nullable(identifier),
  id: identifier,
  tool_name: text,
  arguments_json: text,
  chat_id: identifier,
  tool_call_id: identifier,
  status: approvalStatus,
  action: permissionAction,
  expires_at: timestamp,
  created_at: timestamp,
  resolved_at: nullable(timestamp),
});

// Memories, goals, ideas

export const memoryOrigin = enumeration("user", "agent", "passive");
export const memorySource = object({ message_id: identifier, chat_id: nullable(identifier) });
export const memory = object({
  id: identifier,
  kind: memoryKind,
  title: text,
  summary: text,
  details: text,
  project_id: nullable(identifier),
  version: integer(1),
  origin: memoryOrigin,
  user_edited: boolean,
  sources: array(memorySource),
  created_at: timestamp,
  updated_at: timestamp,
});
export const memoryEditAccepted = object({ edit_id: identifier });

export const goalStatus = enumeration("active", "done");
export const goal = object({
  chat_id: nullable(identifier),
  id: identifier,
  title: text,
  detail: nullable(text),
  plan: nullable(text),
  category: nullable(text),
  status: goalStatus,
  created_at: timestamp,
  updated_at: timestamp,
  completed_at: nullable(timestamp),
});
export const goalSuggestion = object({
  id: identifier,
  category: goalCategory,
  title: text,
  detail: nullable(text),
});

export const idea = object({
  id: identifier,
  emoji: text,
  category: nullable(goalCategory),
  title: text,
  detail: text,
  sources: array(object({ kind: enumeration("goal", "chat", "app", "memory"), label: text, ref: nullable(text) })),
  status: enumeration("new", "started", "done", "snoozed"),
  created_at: nullable(timestamp),
  seen_at: nullable(timestamp),
  snoozed_until: nullable(timestamp),
  started_at: nullable(timestamp),
  started_request_id: nullable(identifier),
  started_chat_id: nullable(identifier),
  finished_at: nullable(timestamp),
});
export const ideasView = object({
  items: array(idea),
  in_progress: array(idea),
  done: array(idea),
  refreshed_at: nullable(timestamp),
  refreshing: boolean,
  new_count: count,
});
export const ideaStarted = object({ idea, request_id: identifier });
export const ideaRefreshRequested = object({ requested_at: timestamp });

// Generated apps

export const MAX_APP_REVISION = Number.MAX_SAFE_INTEGER;
export const generatedApp = object({
  id: identifier,
  attachment_id: identifier,
  current_attachment_id: identifier,
  current_attachment: attachment,
  title: nullable(text),
});
export const appRevision = object({
  attachment_id: identifier,
  app_id: identifier,
  created_at: timestamp,
  attachment,
});
export const appState = object({
  app_id: identifier,
  data: json,
  revision: integer(0, MAX_APP_REVISION),
  updated_at: timestamp,
});

// Integrations

export const appCategory = object({ slug: identifier, name: text });
const appFields = {
  slug: identifier,
  name: text,
  description: nullable(text),
  logo: nullable(text),
  categories: array(appCategory),
  tools_count: count,
  auth_schemes: array(text),
  connected: boolean,
  connected_account_id: nullable(text),
  installed: boolean,
  enabled: boolean,
};
export const app = object(appFields);
export const appTool = object({
  slug: identifier,
  name: text,
  description: nullable(text),
  scopes: array(text),
  no_auth: boolean,
  category: permissionCategory,
});
export const appDetail = object(
  extend(appFields, {
    tools: array(appTool),
    scopes: array(text),
    accounts: array(object({ id: identifier, toolkit: identifier, label: text, status: text, is_default: boolean })),
  }),
);
export const appPage = object({ items: array(app), next_cursor: nullable(text), total: count });
export const appConnection = object({ redirect_url: identifier });

// Skills

export const skillSource = object({
  id: identifier,
  name: text,
  repository: text,
  ref: text,
  paths: array(text),
  skill_count: count,
});
const installedSkillFields = {
  id: identifier,
  name: text,
  source: text,
  enabled: boolean,
  description: nullable(text),
};
export const installedSkill = object(installedSkillFields);
export const skillDetail = object(
  extend(installedSkillFields, { installed: boolean, markdown: text, commit_sha: text }),
);

const skillBase = object(
  extend(installedSkillFields, {
    installs: count,
    url: httpUrl,
    installed: boolean,
    installation: enumeration("github", "external"),
  }),
);
type SkillBase = Infer<typeof skillBase>;
export type Skill =
  | (SkillBase & { readonly installation: "github"; readonly install_url: string })
  | (SkillBase & { readonly installation: "external"; readonly install_url: null });

export const skill: Schema<Skill> = (value, path = ROOT_PATH) => {
  const base = skillBase(value, path);
  const installUrl = (value as Record<string, unknown>).install_url;
  const at = memberPath(path, "install_url");
  if (base.installation === "github") {
    return { ...base, installation: "github", install_url: httpUrl(installUrl, at) };
  }
  if (installUrl !== null) throw new WireError(at, "null for an external skill");
  return { ...base, installation: "external", install_url: null };
};
export const skillPage = object({
  data: array(skill),
  page: count,
  per_page: count,
  total: count,
  has_more: boolean,
});

// Connectors (MCP servers)

const MCP_NAME = /^[A-Za-z0-9][A-Za-z0-9_-]{0,63}$/;

export const mcpName: Schema<string> = (value, path = ROOT_PATH) => {
  if (typeof value !== "string" || !MCP_NAME.test(value) || value.includes("__")) {
    throw new WireError(path, "MCP name with letters, numbers, dashes and single underscores");
  }
  return value;
};

export const mcpUrl: Schema<string> = (value, path = ROOT_PATH) => {
  const expectation = "HTTPS MCP URL without credentials or fragment";
  if (typeof value !== "string" || value.length < 1 || value.length > 512) throw new WireError(path, expectation);
  try {
    httpUrl(value, path);
  } catch {
    throw new WireError(path, expectation);
  }
  const url = new URL(value);
  if (url.protocol !== "https:" || url.hash !== "" || value.includes("#")) throw new WireError(path, expectation);
  return value;
};

export const mcpAuthType = enumeration("none", "bearer", "oauth");
export const mcpServer = object({
  name: mcpName,
  url: mcpUrl,
  description: text,
  enabled: boolean,
  auth_type: mcpAuthType,
  oauth_client_id: text,
  has_credentials: boolean,
});
export const mcpServers = array(mcpServer);
export const mcpDiscovery = object({
  connected: boolean,
  tools: array(object({ name: identifier, description: text, input_schema: jsonObject })),
  error: absent(text),
});
export const mcpAuthorization = object({ authorization_url: httpUrl });
export const mcpAuthorizationCompleted = object({ name: mcpName });

function limitedText(max: number): Schema<string> {
  return (value, path = ROOT_PATH) => {
    if (typeof value !== "string" || value.length > max) {
      throw new WireError(path, `string of at most ${max} characters`);
    }
    return value;
  };
}

const mcpUpdateFields = {
  url: optional(mcpUrl),
  description: optional(limitedText(2000)),
  enabled: optional(boolean),
  auth_type: optional(mcpAuthType),
  bearer_token: optional(limitedText(8192)),
  oauth_client_id: optional(limitedText(512)),
};
/** Body of a connector update: only the members given. */
export const mcpServerUpdate = object(mcpUpdateFields);
/** Body of a connector creation: "name" and "url" required. */
export const mcpServerCreate = object(extend(mcpUpdateFields, { name: mcpName, url: mcpUrl }));

// Notifications and saved sign-ins

export const notification = object({
  id: identifier,
  kind: notificationKind,
  chat_id: text,
  message_id: nullable(identifier),
  approval_id: nullable(identifier),
  title: text,
  body: text,
  created_at: timestamp,
  read_at: nullable(timestamp),
  expires_at: nullable(timestamp),
});
export const notificationPage = object({
  items: array(notification),
  total: count,
  unread_count: count,
  limit: count,
  offset: count,
});
export const notificationConversations = array(
  object({ chat_id: identifier, unread_count: count, has_pending_approval: boolean }),
);
const hour = integer(0, 23);
export const notificationPreferences = object({
  enabled: boolean,
  approvals: boolean,
  tasks: boolean,
  reminders: boolean,
  check_ins: boolean,
  replies: boolean,
  quiet_enabled: boolean,
  quiet_start_hour: hour,
  quiet_end_hour: hour,
  quiet_weekends: boolean,
  timezone: identifier,
  sound: boolean,
  preview: boolean,
});
export const notificationDevice = object({
  installation_id: identifier,
  kind: enumeration("web", "expo"),
  created_at: timestamp,
});
export const notificationPushConfig = object({ web_push_public_key: nullable(identifier) });
export const savedSignIn = object({
  id: identifier,
  site: text,
  username: text,
  has_code: boolean,
  last_used_at: nullable(timestamp),
  created_at: timestamp,
  updated_at: timestamp,
});
export const savedSignIns = object({ available: boolean, items: array(savedSignIn) });

// Small answers of single operations

export const unreadCount = object({ count: count });
export const browserLive = object({ url: nullable(text), page_id: nullable(text) });
export const browserLiveOpened = object({ url: text, page_id: text });
export const agentDeleted = object({ deleted: boolean });

// Offset pages

export const sideChatPage = offsetPage(sideChat);
export const chatReadPage = offsetPage(chatRead);
export const agentFilePage = offsetPage(agentFile);
export const attachmentReferencePage = offsetPage(attachmentReference);
export const appRevisionPage = offsetPage(appRevision);
export const activityRunPage = offsetPage(activityRun);
export const jobPage = offsetPage(job);
export const approvalPage = offsetPage(approval);
export const memoryPage = offsetPage(memory);
export const goalPage = offsetPage(goal);
export const goalSuggestionPage = offsetPage(goalSuggestion);

// Record types

export type ClientConfiguration = Infer<typeof clientConfiguration>;
export type SignupStatus = Infer<typeof signupStatus>;
export type OnboardingCatalog = Infer<typeof onboardingCatalog>;
export type DesktopAuthRequest = Infer<typeof desktopAuthRequest>;
export type Account = Infer<typeof account>;
export type AccountDeletionState = Infer<typeof accountDeletionState>;
export type AiConsent = Infer<typeof aiConsent>;
export type AnalyticsConsent = Infer<typeof analyticsConsent>;
export type AgentCreated = Infer<typeof agentCreated>;
export type AgentStatus = Infer<typeof agentStatus>;
export type ModelList = Infer<typeof modelList>;
export type ModelCatalogItem = Infer<typeof modelCatalogItem>;
export type Home = Infer<typeof home>;
export type Attachment = Infer<typeof attachment>;
export type ChatRead = Infer<typeof chatRead>;
export type SideChat = Infer<typeof sideChat>;
export type Accepted = Infer<typeof accepted>;
export type HistoryMessage = Infer<typeof historyMessage>;
export type HistoryPage = Infer<typeof historyPage>;
export type MessageReportReason = Infer<typeof messageReportReason>;
export type MessageReportFiled = Infer<typeof messageReportFiled>;
export type HelperStop = Infer<typeof helperStop>;
export type AgentFile = Infer<typeof agentFile>;
export type AttachmentReference = Infer<typeof attachmentReference>;
export type SearchResults = Infer<typeof searchResults>;
export type RequestRead = Infer<typeof requestRead>;
export type ActivityRun = Infer<typeof activityRun>;
export type ActivityStep = Infer<typeof activityStep>;
export type ActivityDetail = Infer<typeof activityDetail>;
export type Job = Infer<typeof job>;
export type PermissionScope = Infer<typeof permissionScope>;
export type PermissionEffect = Infer<typeof permissionEffect>;
export type PermissionRule = Infer<typeof permissionRule>;
export type PermissionRuleInput = Infer<typeof permissionRuleInput>;
export type PermissionRuleChange = Infer<typeof permissionRuleChange>;
export type PermissionSettings = Infer<typeof permissionSettings>;
export type PermissionAction = Infer<typeof permissionAction>;
export type Approval = Infer<typeof approval>;
export type Memory = Infer<typeof memory>;
export type MemoryEditAccepted = Infer<typeof memoryEditAccepted>;
export type Goal = Infer<typeof goal>;
export type GoalSuggestion = Infer<typeof goalSuggestion>;
export type Idea = Infer<typeof idea>;
export type IdeasView = Infer<typeof ideasView>;
export type IdeaStarted = Infer<typeof ideaStarted>;
export type IdeaRefreshRequested = Infer<typeof ideaRefreshRequested>;
export type GeneratedApp = Infer<typeof generatedApp>;
export type AppRevision = Infer<typeof appRevision>;
export type AppState = Infer<typeof appState>;
export type AppCategory = Infer<typeof appCategory>;
export type App = Infer<typeof app>;
export type AppTool = Infer<typeof appTool>;
export type AppDetail = Infer<typeof appDetail>;
export type AppPage = Infer<typeof appPage>;
export type AppConnection = Infer<typeof appConnection>;
export type SkillSource = Infer<typeof skillSource>;
export type InstalledSkill = Infer<typeof installedSkill>;
export type SkillDetail = Infer<typeof skillDetail>;
export type SkillPage = Infer<typeof skillPage>;
export type McpServer = Infer<typeof mcpServer>;
export type McpServerCreate = Infer<typeof mcpServerCreate>;
export type McpServerUpdate = Infer<typeof mcpServerUpdate>;
export type McpDiscovery = Infer<typeof mcpDiscovery>;
export type McpAuthorization = Infer<typeof mcpAuthorization>;
export type McpAuthorizationCompleted = Infer<typeof mcpAuthorizationCompleted>;
export type Notification = Infer<typeof notification>;
export type NotificationPage = Infer<typeof notificationPage>;
export type NotificationConversations = Infer<typeof notificationConversations>;
export type NotificationPreferences = Infer<typeof notificationPreferences>;
export type NotificationDevice = Infer<typeof notificationDevice>;
export type NotificationPushConfig = Infer<typeof notificationPushConfig>;
export type SavedSignIn = Infer<typeof savedSignIn>;
export type SavedSignIns = Infer<typeof savedSignIns>;
export type BrowserLive = Infer<typeof browserLiveOpened>;
