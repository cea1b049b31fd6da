// @vitest-environment node
/**
 * Every platform endpoint, row by row, on both layers: the method and path
 * that reach the server, a valid answer accepted, and (for validated answers)
 * a malformed answer refused.
 */
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { PlatformClient, WireError, createApplicationApi, type ApplicationApi } from "../src/index";
import { PROOF_43, TS, answers, type AnswerName } from "./fixtures";
import { countingTokens, sendJson, startServer, type TestServer } from "./server";

type Answer = AnswerName | "none" | "bytes" | "stream";

interface Row {
  readonly method: string;
  /** The path the client layer requests. */
  readonly path: string;
  /** The path the application layer requests, when it differs. */
  readonly appPath?: string;
  readonly answer: Answer;
  /** The application layer's answer, when it differs. */
  readonly appAnswer?: Answer;
  readonly isPublic?: true;
  readonly app: (api: ApplicationApi) => Promise<unknown>;
  readonly client: (client: PlatformClient) => Promise<unknown>;
}

const rule = { action: "gmail.send", effect: "ask", scope: {} } as const;
const connector = { name: "files", url: "https://mcp.example.com/files" };
const upload = { name: "a.txt", type: "text/plain", data: new Uint8Array([1]) };

const rows: Row[] = [
  // Start-up and sign-in
  {
    method: "GET",
    path: "/v1/client/configuration",
    answer: "clientConfiguration",
    isPublic: true,
    app: (a) => a.getClientConfiguration(),
    client: (c) => c.getClientConfiguration(),
  },
  {
    method: "POST",
    path: "/v1/client/auth/requests",
    answer: "desktopAuthRequest",
    isPublic: true,
    app: (a) => a.createDesktopAuthRequest(PROOF_43, PROOF_43),
    client: (c) => c.createDesktopAuthRequest(PROOF_43, PROOF_43),
  },
  {
    method: "POST",
    path: `/v1/client/auth/requests/${PROOF_43}/exchange`,
    answer: "desktopAuthExchange",
    isPublic: true,
    app: (a) => a.exchangeDesktopAuthRequest(PROOF_43, PROOF_43),
    client: (c) => c.exchangeDesktopAuthRequest(PROOF_43, PROOF_43),
  },
  {
    method: "GET",
    path: "/v1/signups",
    answer: "signupStatus",
    isPublic: true,
    app: (a) => a.getSignupStatus(),
    client: (c) => c.getSignupStatus(),
  },
  {
    method: "GET",
    path: "/v1/onboarding/catalog",
    answer: "onboardingCatalog",
    isPublic: true,
    app: (a) => a.getOnboardingCatalog(),
    client: (c) => c.getOnboardingCatalog(),
  },
  // Account
  { method: "GET", path: "/v1/me", answer: "account", app: (a) => a.getMe(), client: (c) => c.getAccount() },
  {
    method: "GET",
    path: "/v1/account/deletion",
    answer: "accountDeletionState",
    app: (a) => a.getAccountDeletion(),
    client: (c) => c.getAccountDeletion(),
  },
  {
    method: "DELETE",
    path: "/v1/account",
    answer: "accountDeletionAccepted",
    app: (a) => a.deleteAccount(),
    client: (c) => c.deleteAccount(),
  },
  {
    method: "GET",
    path: "/v1/account/ai-consent",
    answer: "aiConsent",
    app: (a) => a.getAiConsent(),
    client: (c) => c.getAiConsent(),
  },
  {
    method: "PUT",
    path: "/v1/account/ai-consent",
    answer: "aiConsent",
    app: (a) => a.setAiConsent(true),
    client: (c) => c.setAiConsent(true),
  },
  {
    method: "GET",
    path: "/v1/analytics/consent",
    answer: "analyticsConsent",
    app: (a) => a.getAnalyticsConsent(),
    client: (c) => c.getAnalyticsConsent(),
  },
  {
    method: "PUT",
    path: "/v1/analytics/consent",
    answer: "analyticsConsent",
    app: (a) => a.setAnalyticsConsent(false),
    client: (c) => c.setAnalyticsConsent(false),
  },
  { method: "GET", path: "/v1/models", answer: "modelList", app: (a) => a.getModels(), client: (c) => c.getModels() },
  { method: "GET", path: "/v1/roles", answer: "roles", app: (a) => a.getRoles(), client: (c) => c.getRoles() },
  // Agent
  {
    method: "GET",
    path: "/v1/agents",
    answer: "agentStatus",
    app: (a) => a.getAgent(),
    client: (c) => c.getAgentStatus(),
  },
  {
    method: "POST",
    path: "/v1/agents",
    answer: "agentCreated",
    app: (a) => a.createAgent({ model: "m-1" }),
    client: (c) => c.createAgent({ model: "m-1" }),
  },
  {
    method: "DELETE",
    path: "/v1/agents",
    answer: "agentDeleted",
    appAnswer: "none",
    app: (a) => a.deleteAgent(),
    client: (c) => c.deleteAgent(),
  },
  { method: "POST", path: "/v1/agents/hello", answer: "none", app: (a) => a.sayHello(), client: (c) => c.sayHello() },
  { method: "GET", path: "/v1/agents/home", answer: "home", app: (a) => a.getHomeChat(), client: (c) => c.getHome() },
  {
    method: "GET",
    path: "/v1/agents/stream",
    answer: "stream",
    app: (a) => a.openAgentStream().then((response) => response.body?.cancel()),
    client: (c) => streamOnce(c),
  },
  // Conversations
  {
    method: "GET",
    path: "/v1/agents/chats",
    appPath: "/v1/agents/chats?archived=false&limit=100&offset=0",
    answer: "sideChatPage",
    app: (a) => a.listSideChats(),
    client: (c) => c.listChats(),
  },
  {
    method: "POST",
    path: "/v1/agents/chats",
    answer: "sideChat",
    app: (a) => a.createSideChat(),
    client: (c) => c.createSideChat(),
  },
  {
    method: "PATCH",
    path: "/v1/agents/chats/side-1",
    answer: "sideChat",
    app: (a) => a.updateSideChat("side-1", { archived: true }),
    client: (c) => c.updateSideChat("side-1", { archived: true }),
  },
  {
    method: "DELETE",
    path: "/v1/agents/chats/side-1",
    answer: "none",
    app: (a) => a.deleteSideChat("side-1"),
    client: (c) => c.deleteSideChat("side-1"),
  },
  {
    method: "POST",
    path: "/v1/agents/chats/chat-1/messages",
    answer: "accepted",
    app: (a) => a.sendChatMessage("chat-1", { text: "hi", client_id: "c1" }),
    client: (c) => c.sendMessage("chat-1", { text: "hi", client_id: "c1" }),
  },
  {
    method: "POST",
    path: "/v1/agents/chats/chat-1/attachments",
    answer: "attachment",
    app: (a) => a.uploadChatAttachment("chat-1", upload),
    client: (c) => c.uploadAttachment("chat-1", upload),
  },
  {
    method: "POST",
    path: "/v1/agents/chats/chat-1/interrupt",
    answer: "accepted",
    app: (a) => a.interruptChat("chat-1"),
    client: (c) => c.interrupt("chat-1"),
  },
  {
    method: "GET",
    path: "/v1/agents/chats/chat-1/requests/17-2",
    answer: "requestRead",
    app: (a) => a.getChatRequest("chat-1", "17-2"),
    client: (c) => c.getChatRequest("chat-1", "17-2"),
  },
  {
    method: "GET",
    path: "/v1/agents/sessions/chat-1/messages",
    appPath: "/v1/agents/sessions/chat-1/messages?limit=1000",
    answer: "historyPage",
    app: (a) => a.listChatHistory("chat-1"),
    client: (c) => c.getHistory("chat-1"),
  },
  {
    method: "GET",
    path: "/v1/agents/attachments/att-1",
    answer: "bytes",
    app: (a) => a.fetchAttachment("att-1", "text/plain"),
    client: (c) => c.downloadAttachment("att-1"),
  },
  {
    method: "POST",
    path: "/v1/agents/messages/m-1/report",
    answer: "messageReportFiled",
    app: (a) => a.reportMessage("m-1", { reason: "harmful" }),
    client: (c) => c.reportMessage("m-1", { reason: "harmful" }),
  },
  {
    method: "GET",
    path: "/v1/agents/search?q=lisbon&limit=20",
    appPath: "/v1/agents/search?q=lisbon",
    answer: "searchResults",
    app: (a) => a.search("lisbon"),
    client: (c) => c.search("lisbon"),
  },
  {
    method: "POST",
    path: "/v1/agents/helpers/helper-1/stop",
    answer: "helperStop",
    app: (a) => a.stopHelper("helper-1"),
    client: (c) => c.stopHelper("helper-1"),
  },
  // Files
  {
    method: "GET",
    path: "/v1/agents/files",
    answer: "agentFilePage",
    app: (a) => a.listAgentFiles(),
    client: (c) => c.listAgentFiles(),
  },
  {
    method: "PATCH",
    path: "/v1/agents/attachments/file-1",
    answer: "agentFile",
    app: (a) => a.renameAgentFile("file-1", " Report "),
    client: (c) => c.renameAgentFile("file-1", " Report "),
  },
  {
    method: "DELETE",
    path: "/v1/agents/attachments/file-1",
    answer: "none",
    app: (a) => a.deleteAgentFile("file-1"),
    client: (c) => c.deleteAgentFile("file-1"),
  },
  {
    method: "GET",
    path: "/v1/agents/attachments/file-1/references",
    answer: "attachmentReferencePage",
    app: (a) => a.listAgentFileReferences("file-1"),
    client: (c) => c.listAttachmentReferences("file-1"),
  },
  // Generated apps
  {
    method: "POST",
    path: "/v1/agents/apps",
    answer: "generatedApp",
    app: (a) => a.resolveApp("att-1"),
    client: (c) => c.resolveApp("att-1"),
  },
  {
    method: "GET",
    path: "/v1/agents/apps/attachments/att-1",
    answer: "generatedApp",
    app: (a) => a.getAttachmentApp("att-1"),
    client: (c) => c.getAttachmentApp("att-1"),
  },
  {
    method: "POST",
    path: "/v1/agents/apps/keep",
    answer: "generatedApp",
    app: (a) => a.keepApp("att-1", { title: "x" }),
    client: (c) => c.keepApp("att-1", { title: "x" }),
  },
  {
    method: "GET",
    path: "/v1/agents/apps/app-1/state",
    answer: "appState",
    app: (a) => a.getAppState("app-1"),
    client: (c) => c.getAppState("app-1"),
  },
  {
    method: "PUT",
    path: "/v1/agents/apps/app-1/state",
    answer: "appState",
    app: (a) => a.saveAppState("app-1", "att-1", { n: 1 }, 4),
    client: (c) => c.saveAppState("app-1", "att-1", { n: 1 }, 4),
  },
  {
    method: "POST",
    path: "/v1/agents/apps/app-1/revisions",
    answer: "generatedApp",
    app: (a) => a.publishAppRevision("app-1", "att-2", "att-1"),
    client: (c) => c.publishAppRevision("app-1", "att-2", "att-1"),
  },
  {
    method: "GET",
    path: "/v1/agents/apps/app-1/revisions",
    appPath: "/v1/agents/apps/app-1/revisions?limit=25",
    answer: "appRevisionPage",
    app: (a) => a.listAppRevisions("app-1"),
    client: (c) => c.listAppRevisions("app-1"),
  },
  {
    method: "POST",
    path: "/v1/agents/apps/app-1/restore",
    answer: "generatedApp",
    app: (a) => a.restoreAppRevision("app-1", "att-2", "att-1"),
    client: (c) => c.restoreAppRevision("app-1", "att-2", "att-1"),
  },
  // Activity
  {
    method: "GET",
    path: "/v1/agents/activity",
    answer: "activityRunPage",
    app: (a) => a.listActivity(),
    client: (c) => c.listActivity(),
  },
  {
    method: "GET",
    path: "/v1/agents/activity/run-1",
    answer: "activityDetail",
    app: (a) => a.getActivityRun("run-1"),
    client: (c) => c.getActivity("run-1"),
  },
  // Scheduled tasks and reminders
  { method: "GET", path: "/v1/agents/jobs", answer: "jobPage", app: (a) => a.listJobs(), client: (c) => c.listJobs() },
  {
    method: "POST",
    path: "/v1/agents/jobs",
    answer: "job",
    app: (a) => a.createJob({ prompt: "p", schedule: "0 8 * * *" }),
    client: (c) => c.createJob({ prompt: "p", schedule: "0 8 * * *" }),
  },
  {
    method: "PATCH",
    path: "/v1/agents/jobs/job-1",
    answer: "job",
    app: (a) => a.updateJob("job-1", { enabled: false }),
    client: (c) => c.updateJob("job-1", { enabled: false }),
  },
  {
    method: "DELETE",
    path: "/v1/agents/jobs/job-1",
    answer: "none",
    app: (a) => a.deleteJob("job-1"),
    client: (c) => c.deleteJob("job-1"),
  },
  {
    method: "POST",
    path: "/v1/agents/jobs/job-1/trigger",
    answer: "job",
    app: (a) => a.triggerJob("job-1"),
    client: (c) => c.triggerJob("job-1"),
  },
  {
    method: "POST",
    path: "/v1/agents/jobs/job-1/snooze",
    answer: "job",
    app: (a) => a.snoozeReminder("job-1", TS),
    client: (c) => c.snoozeReminder("job-1", TS),
  },
  {
    method: "POST",
    path: "/v1/agents/jobs/job-1/complete",
    answer: "job",
    app: (a) => a.completeReminder("job-1"),
    client: (c) => c.completeReminder("job-1"),
  },
  // Approvals and permissions
  {
    method: "GET",
    path: "/v1/agents/approvals?chat_id=chat-1",
    appPath: "/v1/agents/approvals?chat_id=chat-1&limit=200",
    answer: "approvalPage",
    app: (a) => a.listChatApprovals("chat-1"),
    client: (c) => c.listChatApprovals("chat-1"),
  },
  {
    method: "POST",
    path: "/v1/agents/approvals/ap-1/resolve",
    answer: "approval",
    app: (a) => a.resolveApproval("ap-1", "approve"),
    client: (c) => c.resolveApproval("ap-1", "approve"),
  },
  {
    method: "GET",
    path: "/v1/agents/permissions",
    answer: "permissionSettings",
    app: (a) => a.getPermissions(),
    client: (c) => c.getPermissions(),
  },
  {
    method: "POST",
    path: "/v1/agents/permissions",
    answer: "permissionRule",
    app: (a) => a.createPermissionRule(rule),
    client: (c) => c.createPermissionRule(rule),
  },
  {
    method: "PATCH",
    path: "/v1/agents/permissions/rule-1",
    answer: "permissionRule",
    app: (a) => a.updatePermissionRule("rule-1", rule),
    client: (c) => c.updatePermissionRule("rule-1", rule),
  },
  {
    method: "DELETE",
    path: "/v1/agents/permissions/rule-1",
    answer: "none",
    app: (a) => a.deletePermissionRule("rule-1"),
    client: (c) => c.deletePermissionRule("rule-1"),
  },
  {
    method: "POST",
    path: "/v1/agents/permissions/batch",
    answer: "permissionSettings",
    app: (a) => a.savePermissionRules([rule]),
    client: (c) => c.savePermissionRules([rule]),
  },
  // Agent configuration
  {
    method: "GET",
    path: "/v1/agents/config",
    answer: "customerConfig",
    app: (a) => a.getConfigSnapshot(),
    client: (c) => c.getConfigSnapshot(),
  },
  {
    method: "PUT",
    path: "/v1/agents/config",
    answer: "customerConfig",
    app: (a) => a.updateConfig((config) => config),
    client: (c) => c.updateConfig((config) => config),
  },
  // Memories
  {
    method: "GET",
    path: "/v1/agents/memories",
    answer: "memoryPage",
    app: (a) => a.listMemories(),
    client: (c) => c.listMemories(),
  },
  {
    method: "GET",
    path: "/v1/agents/memories/mem-1",
    answer: "memory",
    app: (a) => a.getMemory("mem-1"),
    client: (c) => c.getMemory("mem-1"),
  },
  {
    method: "POST",
    path: "/v1/agents/memories",
    answer: "memory",
    app: (a) => a.createMemory({ kind: "person", title: "Ana" }),
    client: (c) => c.createMemory({ kind: "person", title: "Ana" }),
  },
  {
    method: "POST",
    path: "/v1/agents/memories/edits",
    answer: "memoryEditAccepted",
    app: (a) => a.startMemoryEdit({ edit_id: "e", text: "t" }),
    client: (c) => c.startMemoryEdit({ edit_id: "e", text: "t" }),
  },
  {
    method: "DELETE",
    path: "/v1/agents/memories/mem-1?version=2",
    answer: "none",
    app: (a) => a.deleteMemory("mem-1", 2),
    client: (c) => c.deleteMemory("mem-1", 2),
  },
  // Goals
  {
    method: "GET",
    path: "/v1/agents/goals",
    answer: "goalPage",
    app: (a) => a.listGoals(),
    client: (c) => c.listGoals(),
  },
  {
    method: "GET",
    path: "/v1/agents/goals/suggestions",
    answer: "goalSuggestionPage",
    app: (a) => a.listGoalSuggestions(),
    client: (c) => c.listGoalSuggestions(),
  },
  {
    method: "PATCH",
    path: "/v1/agents/goals/goal-1",
    answer: "goal",
    app: (a) => a.updateGoal("goal-1", { status: "done" }),
    client: (c) => c.updateGoal("goal-1", { status: "done" }),
  },
  {
    method: "DELETE",
    path: "/v1/agents/goals/goal-1",
    answer: "none",
    app: (a) => a.deleteGoal("goal-1"),
    client: (c) => c.deleteGoal("goal-1"),
  },
  // Ideas
  {
    method: "GET",
    path: "/v1/agents/ideas",
    answer: "ideasView",
    app: (a) => a.listIdeas(),
    client: (c) => c.listIdeas(),
  },
  {
    method: "POST",
    path: "/v1/agents/ideas/idea-1/start",
    answer: "ideaStarted",
    app: (a) => a.startIdea("idea-1"),
    client: (c) => c.startIdea("idea-1"),
  },
  {
    method: "POST",
    path: "/v1/agents/ideas/idea-1/snooze",
    answer: "none",
    app: (a) => a.snoozeIdea("idea-1", 7),
    client: (c) => c.snoozeIdea("idea-1", 7),
  },
  {
    method: "POST",
    path: "/v1/agents/ideas/idea-1/dismiss",
    answer: "none",
    app: (a) => a.dismissIdea("idea-1"),
    client: (c) => c.dismissIdea("idea-1"),
  },
  {
    method: "POST",
    path: "/v1/agents/ideas/idea-1/restore",
    answer: "none",
    app: (a) => a.restoreIdea("idea-1"),
    client: (c) => c.restoreIdea("idea-1"),
  },
  {
    method: "POST",
    path: "/v1/agents/ideas/seen",
    answer: "none",
    app: (a) => a.markIdeasSeen(),
    client: (c) => c.markIdeasSeen(),
  },
  {
    method: "POST",
    path: "/v1/agents/ideas/refresh",
    answer: "ideaRefreshRequested",
    app: (a) => a.refreshIdeas(),
    client: (c) => c.refreshIdeas(),
  },
  // Integrations
  {
    method: "GET",
    path: "/v1/agents/integrations",
    answer: "appPage",
    app: (a) => a.browseIntegrations(),
    client: (c) => c.listApps(),
  },
  {
    method: "GET",
    path: "/v1/agents/integrations/connected",
    answer: "apps",
    app: (a) => a.listConnectedIntegrations(),
    client: (c) => c.listConnectedApps(),
  },
  {
    method: "GET",
    path: "/v1/agents/integrations/categories",
    answer: "appCategories",
    app: (a) => a.listIntegrationCategories(),
    client: (c) => c.listAppCategories(),
  },
  {
    method: "GET",
    path: "/v1/agents/integrations/gmail",
    answer: "appDetail",
    app: (a) => a.getIntegration("gmail"),
    client: (c) => c.getApp("gmail"),
  },
  {
    method: "POST",
    path: "/v1/agents/integrations/connect",
    answer: "appConnection",
    app: (a) => a.connectIntegration("gmail"),
    client: (c) => c.connectApp("gmail"),
  },
  {
    method: "POST",
    path: "/v1/agents/integrations/disconnect",
    answer: "none",
    app: (a) => a.disconnectIntegration("ca-1"),
    client: (c) => c.disconnectApp("ca-1"),
  },
  {
    method: "POST",
    path: "/v1/agents/integrations/enabled",
    answer: "none",
    app: (a) => a.setIntegrationEnabled("gmail", false),
    client: (c) => c.setAppEnabled("gmail", false),
  },
  {
    method: "POST",
    path: "/v1/agents/integrations/accounts/default",
    answer: "none",
    app: (a) => a.setDefaultIntegrationAccount("gmail", "ca-1"),
    client: (c) => c.setAppDefaultAccount("gmail", "ca-1"),
  },
  {
    method: "POST",
    path: "/v1/agents/integrations/uninstall",
    answer: "none",
    app: (a) => a.uninstallIntegration("gmail"),
    client: (c) => c.uninstallApp("gmail"),
  },
  // Connectors
  {
    method: "GET",
    path: "/v1/agents/mcp",
    answer: "mcpServers",
    app: (a) => a.listMcpServers(),
    client: (c) => c.listMcpServers(),
  },
  {
    method: "POST",
    path: "/v1/agents/mcp",
    answer: "mcpServer",
    app: (a) => a.createMcpServer(connector),
    client: (c) => c.createMcpServer(connector),
  },
  {
    method: "PATCH",
    path: "/v1/agents/mcp/files",
    answer: "mcpServer",
    app: (a) => a.updateMcpServer("files", { enabled: false }),
    client: (c) => c.updateMcpServer("files", { enabled: false }),
  },
  {
    method: "DELETE",
    path: "/v1/agents/mcp/files",
    answer: "none",
    app: (a) => a.deleteMcpServer("files"),
    client: (c) => c.deleteMcpServer("files"),
  },
  {
    method: "POST",
    path: "/v1/agents/mcp/files/test",
    answer: "mcpDiscovery",
    app: (a) => a.testMcpServer("files"),
    client: (c) => c.testMcpServer("files"),
  },
  {
    method: "POST",
    path: "/v1/agents/mcp/test",
    answer: "mcpDiscovery",
    app: (a) => a.testMcpServer(connector),
    client: (c) => c.testMcpServer(connector),
  },
  {
    method: "POST",
    path: "/v1/agents/mcp/files/oauth",
    answer: "mcpAuthorization",
    app: (a) => a.authorizeMcpServer("files"),
    client: (c) => c.authorizeMcpServer("files"),
  },
  {
    method: "POST",
    path: "/v1/agents/mcp/oauth/complete",
    answer: "mcpAuthorizationCompleted",
    app: (a) => a.completeMcpAuthorization("done-1"),
    client: (c) => c.completeMcpAuthorization("done-1"),
  },
  // Skills
  {
    method: "GET",
    path: "/v1/agents/skills",
    answer: "skillPage",
    app: (a) => a.browseSkills(),
    client: (c) => c.browseSkills(),
  },
  {
    method: "GET",
    path: "/v1/agents/skills/detail?id=skill-1",
    answer: "skillDetail",
    app: (a) => a.getSkill("skill-1"),
    client: (c) => c.getSkill("skill-1"),
  },
  {
    method: "GET",
    path: "/v1/agents/skills/installed",
    answer: "installedSkills",
    app: (a) => a.listInstalledSkills(),
    client: (c) => c.listInstalledSkills(),
  },
  {
    method: "POST",
    path: "/v1/agents/skills/install",
    answer: "none",
    app: (a) => a.installSkill("skill-1"),
    client: (c) => c.installSkill("skill-1"),
  },
  {
    method: "POST",
    path: "/v1/agents/skills/uninstall",
    answer: "none",
    app: (a) => a.uninstallSkill("skill-1"),
    client: (c) => c.uninstallSkill("skill-1"),
  },
  {
    method: "POST",
    path: "/v1/agents/skills/enabled",
    answer: "none",
    app: (a) => a.setSkillEnabled("skill-1", true),
    client: (c) => c.setSkillEnabled("skill-1", true),
  },
  {
    method: "GET",
    path: "/v1/agents/skills/sources",
    answer: "skillSources",
    app: (a) => a.listSkillSources(),
    client: (c) => c.listSkillSources(),
  },
  {
    method: "POST",
    path: "/v1/agents/skills/sources",
    answer: "skillSource",
    app: (a) => a.addSkillSource({ repository: "example/skills", name: "Ex", ref: "main", paths: [] }),
    client: (c) => c.addSkillSource({ repository: "example/skills", name: "Ex", ref: "main", paths: [] }),
  },
  {
    method: "POST",
    path: "/v1/agents/skills/sources/remove",
    answer: "none",
    app: (a) => a.removeSkillSource("src-1"),
    client: (c) => c.removeSkillSource("src-1"),
  },
  {
    method: "GET",
    path: "/v1/agents/skills/sources/src-1/skills",
    appPath: "/v1/agents/skills/sources/src-1/skills?per_page=30",
    answer: "skillPage",
    app: (a) => a.browseSkillSource("src-1"),
    client: (c) => c.browseSkillSource("src-1"),
  },
  // The agent's browser and saved sign-ins
  {
    method: "GET",
    path: "/v1/agents/browser/live",
    answer: "browserLive",
    app: (a) => a.watchBrowser(),
    client: (c) => c.watchBrowser(),
  },
  {
    method: "POST",
    path: "/v1/agents/browser/live",
    answer: "browserLive",
    app: (a) => a.openBrowserLive(),
    client: (c) => c.openBrowserLive(),
  },
  {
    method: "POST",
    path: "/v1/agents/browser/keyboard",
    answer: "none",
    app: (a) => a.typeInBrowser({ page_id: "page-1", key: "Enter" }),
    client: (c) => c.typeInBrowser({ page_id: "page-1", key: "Enter" }),
  },
  {
    method: "GET",
    path: "/v1/agents/browser/sign-ins",
    answer: "savedSignIns",
    app: (a) => a.listSignIns(),
    client: (c) => c.listSignIns(),
  },
  {
    method: "POST",
    path: "/v1/agents/browser/sign-ins",
    answer: "savedSignIn",
    app: (a) => a.saveSignIn({ site: "example.com", username: "ana", password: "pw" }),
    client: (c) => c.saveSignIn({ site: "example.com", username: "ana", password: "pw" }),
  },
  {
    method: "PATCH",
    path: "/v1/agents/browser/sign-ins/si-1",
    answer: "savedSignIn",
    app: (a) => a.updateSignIn("si-1", { username: "ana2" }),
    client: (c) => c.updateSignIn("si-1", { username: "ana2" }),
  },
  {
    method: "DELETE",
    path: "/v1/agents/browser/sign-ins/si-1",
    answer: "none",
    app: (a) => a.deleteSignIn("si-1"),
    client: (c) => c.deleteSignIn("si-1"),
  },
  // Notifications
  {
    method: "GET",
    path: "/v1/agents/notifications",
    answer: "notificationPage",
    app: (a) => a.listNotifications(),
    client: (c) => c.listNotifications(),
  },
  {
    method: "GET",
    path: "/v1/agents/notifications/n-1",
    answer: "notification",
    app: (a) => a.getNotification("n-1"),
    client: (c) => c.getNotification("n-1"),
  },
  {
    method: "GET",
    path: "/v1/agents/notifications/conversations",
    answer: "notificationConversations",
    app: (a) => a.getNotificationConversations(),
    client: (c) => c.getNotificationConversations(),
  },
  {
    method: "POST",
    path: "/v1/agents/notifications/conversations/chat-1/read",
    answer: "count",
    app: (a) => a.readConversationNotifications("chat-1"),
    client: (c) => c.readConversationNotifications("chat-1"),
  },
  {
    method: "GET",
    path: "/v1/agents/notifications/preferences",
    answer: "notificationPreferences",
    app: (a) => a.getNotificationPreferences(),
    client: (c) => c.getNotificationPreferences(),
  },
  {
    method: "PATCH",
    path: "/v1/agents/notifications/preferences",
    answer: "notificationPreferences",
    app: (a) => a.updateNotificationPreferences({ sound: false }),
    client: (c) => c.updateNotificationPreferences({ sound: false }),
  },
  {
    method: "GET",
    path: "/v1/agents/notifications/push/config",
    answer: "notificationPushConfig",
    app: (a) => a.getNotificationPushConfig(),
    client: (c) => c.getNotificationPushConfig(),
  },
  {
    method: "POST",
    path: "/v1/agents/notifications/devices",
    answer: "notificationDevice",
    app: (a) => a.registerNotificationDevice({ installation_id: "inst-1", kind: "web" }),
    client: (c) => c.registerNotificationDevice({ installation_id: "inst-1", kind: "web" }),
  },
  {
    method: "DELETE",
    path: "/v1/agents/notifications/devices/inst-1",
    answer: "none",
    app: (a) => a.unregisterNotificationDevice("inst-1"),
    client: (c) => c.unregisterNotificationDevice("inst-1"),
  },
  {
    method: "POST",
    path: "/v1/agents/notifications/n-1/read",
    answer: "notification",
    app: (a) => a.markNotificationRead("n-1"),
    client: (c) => c.markNotificationRead("n-1"),
  },
  {
    method: "POST",
    path: "/v1/agents/notifications/read-all",
    answer: "count",
    app: (a) => a.markAllNotificationsRead(),
    client: (c) => c.markAllNotificationsRead(),
  },
  {
    method: "POST",
    path: "/v1/agents/notifications/test",
    answer: "notification",
    app: (a) => a.testNotification(),
    client: (c) => c.testNotification(),
  },
];

/** The second shape of the approvals row: without a chat. */
const approvalsWithoutChat: Row = {
  method: "GET",
  path: "/v1/agents/approvals",
  answer: "approvalPage",
  app: (a) => a.listApprovals(),
  client: (c) => c.listApprovals(),
};

async function streamOnce(client: PlatformClient): Promise<void> {
  const controller = new AbortController();
  await client.stream({ signal: controller.signal, onConnect: () => controller.abort() });
}

let server: TestServer;
let answer: Answer = "none";
const appPaths: string[] = [];

beforeAll(async () => {
  server = await startServer((_, response) => {
    if (answer === "none") {
      response.writeHead(204);
      response.end();
    } else if (answer === "bytes") {
      response.writeHead(200, { "Content-Type": "text/plain" });
      response.end("bytes");
    } else if (answer === "stream") {
      response.writeHead(200, { "Content-Type": "text/event-stream" });
      response.end();
    } else if (answer === "customerConfig") {
      sendJson(response, 200, answers.customerConfig, { ETag: '"r1"' });
    } else {
      sendJson(response, 200, answers[answer]);
    }
  });
});

afterAll(async () => {
  await server.close();
});

function makeClient() {
  return new PlatformClient({ baseUrl: server.url, tokens: countingTokens() });
}

function makeApi() {
  return createApplicationApi((path, init) => {
    appPaths.push(path);
    return fetch(`${server.url}${path.replace(/^\/api\//, "/v1/")}`, init);
  });
}

function stripQuery(path: string): string {
  return path.split("?")[0]!;
}

describe("the endpoint catalogue", () => {
  it("has 125 rows with distinct method and path", () => {
    const endpoints = new Set([...rows, approvalsWithoutChat].map((row) => `${row.method} ${stripQuery(row.path)}`));
    expect(rows).toHaveLength(125);
    expect(endpoints.size).toBe(125);
  });

  describe.each([...rows, approvalsWithoutChat].map((row) => [`${row.method} ${row.path}`, row] as const))(
    "%s",
    (_, row) => {
      it("is reached by the platform client", async () => {
        answer = row.answer;
        server.requests.length = 0;
        await row.client(makeClient());
        const requests = server.requests.map((request) => `${request.method} ${request.url}`);
        const expected =
          row.method === "PUT" && row.path === "/v1/agents/config"
            ? ["GET /v1/agents/config", `PUT ${row.path}`]
            : [`${row.method} ${row.path}`];
        expect(requests).toEqual(expected);
        for (const request of server.requests) {
          expect(request.headers.authorization === undefined).toBe(row.isPublic === true);
        }
      });

      it("is reached by the application API under /api/", async () => {
        answer = row.appAnswer ?? row.answer;
        server.requests.length = 0;
        appPaths.length = 0;
        await row.app(makeApi());
        const path = row.appPath ?? row.path;
        const last = server.requests[server.requests.length - 1]!;
        expect(`${last.method} ${last.url}`).toBe(`${row.method} ${path}`);
        expect(appPaths[appPaths.length - 1]).toBe(path.replace(/^\/v1\//, "/api/"));
      });

      const validated = !["none", "bytes", "stream", "roles"].includes(row.answer);
      it.runIf(validated)("refuses a malformed answer on both layers", async () => {
        answer = "empty";
        const failure = await row.client(makeClient()).catch((error: unknown) => error);
        expect(failure).toBeInstanceOf(WireError);
        if (row.appAnswer !== "none") {
          const appFailure = await row.app(makeApi()).catch((error: unknown) => error);
          expect(appFailure).toBeInstanceOf(Error);
          expect((appFailure as Error).name).toMatch(/WireError|ApplicationApiError/);
        }
      });
    },
  );
});
