import { t, type MessageKey } from "@lumaro/localization";

export const WORDMARK = "Lumaro";

/** "About {name}", or "About your agent" while the agent has no name of its own. */
export function aboutTitle(agentName: string | null | undefined): string {
  const name = agentName?.trim() ?? "";
  return name === "" || name === t("profile.yourAgent")
    ? t("web.pageTitle.aboutAgent")
    : t("web.pageTitle.about", { name });
}

const PANEL_TITLES: Record<string, MessageKey> = {
  activity: "web.pageTitle.activity",
  approvals: "web.pageTitle.requests",
};

const FIXED_TITLES: Record<string, MessageKey> = {
  "/": "web.pageTitle.agent",
  "/home": "web.pageTitle.agent",
  "/chat": "web.pageTitle.agent",
  "/ideas": "web.pageTitle.ideas",
  "/goals": "web.pageTitle.goals",
  "/scheduled": "web.pageTitle.scheduled",
  "/tasks": "web.pageTitle.scheduled",
  "/library": "web.pageTitle.library",
  "/apps": "web.pageTitle.apps",
  "/apps/skills": "web.pageTitle.apps",
  "/config/permissions": "web.pageTitle.permissions",
  "/config/sign-ins": "web.pageTitle.signIns",
  "/config/notifications": "web.pageTitle.notifications",
  "/config/account": "web.pageTitle.account",
  "/config/memory": "web.pageTitle.memory",
  "/activity": "web.pageTitle.activity",
};

/** The title of what the window shows; the side panel's status tab wins over the screen. */
export function applicationPageTitle(
  pathname: string,
  panel: string | null,
  agentName: string | null | undefined,
): string {
  if (panel === "about") return aboutTitle(agentName);
  const panelKey = panel === null ? undefined : PANEL_TITLES[panel];
  if (panelKey) return t(panelKey);
  if (pathname === "/agent" || pathname === "/config/agent") return aboutTitle(agentName);
  if (pathname.startsWith("/chat/")) return t("web.pageTitle.conversation");
  if (pathname.startsWith("/apps/")) return t("web.pageTitle.apps");
  return t(FIXED_TITLES[pathname] ?? "web.pageTitle.agent");
}

/** Pages whose first path segment is one of these carry their own title. */
const SELF_TITLED = new Set(["library", "ideas", "goals", "memories", "scheduled", "config", "apps", "notifications"]);

const SEGMENT_HEADINGS: Record<string, MessageKey> = {
  library: "web.nav.library",
  ideas: "web.nav.ideas",
  goals: "web.nav.goals",
  memories: "web.nav.memory",
  scheduled: "web.nav.scheduled",
  config: "web.nav.settings",
  account: "web.nav.account",
  skills: "web.nav.apps",
  notifications: "web.nav.notifications",
};

export interface SiteHeaderContent {
  /** Whether the header is there at all. */
  readonly shown: boolean;
  /** Its heading, or null when the page titles itself. */
  readonly heading: string | null;
}

/** What the header above a screen shows for a path. */
export function siteHeaderContent(pathname: string, agentName: string | null | undefined): SiteHeaderContent {
  if (pathname === "/home" || pathname.startsWith("/chat/")) return { shown: false, heading: null };
  const segments = pathname.split("/").filter((segment) => segment !== "");
  if (segments.length > 0 && SELF_TITLED.has(segments[0]!)) return { shown: true, heading: null };
  const last = segments.at(-1);
  if (last === undefined) return { shown: true, heading: WORDMARK };
  if (last === "agent") return { shown: true, heading: aboutTitle(agentName) };
  const key = SEGMENT_HEADINGS[last];
  return { shown: true, heading: key ? t(key) : last };
}
