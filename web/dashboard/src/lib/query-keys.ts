/** Keys of the platform answers in the query cache. */
export const queryKeys = {
  me: ["me"] as const,
  agentConfig: ["agent-config"] as const,
  homeChat: ["home-chat"] as const,
  chatHistory: (sessionId: string) => ["chat-history", sessionId] as const,
  jobs: ["jobs"] as const,
  ideas: ["ideas"] as const,
  agentSetup: ["onboarding", "agent-setup"] as const,
  onboardingCatalog: ["onboarding-catalog"] as const,
  agentFiles: ["agent-files"] as const,
  skills: ["skills"] as const,
  installedSkills: ["skills", "installed"] as const,
  skillsBrowse: (view: string, search: string, page: number) => ["skills", "browse", { view, search, page }] as const,
  skill: (id: string) => ["skills", "detail", id] as const,
  skillSources: ["skills", "sources"] as const,
  skillSource: (id: string, page: number, search: string) => ["skills", "source", id, page, search] as const,
  generatedApp: (attachmentId: string) => ["generated-app", attachmentId] as const,
  appState: (appId: string) => ["app-state", appId] as const,
  appRevisions: (appId: string) => ["app-revisions", appId] as const,
  permissions: ["permissions"] as const,
  signIns: ["sign-ins"] as const,
  integrations: ["integrations"] as const,
  connectedIntegrations: ["integrations", "connected"] as const,
  integration: (slug: string) => ["integrations", "detail", slug] as const,
  mcp: ["mcp"] as const,
  mcpTools: (server: string) => ["mcp", "tools", server] as const,
  models: ["models"] as const,
};

/** How often the account record is read again while a user is signed in. */
export const ACCOUNT_POLL_MS = 3000;
