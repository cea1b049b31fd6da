import type { ReactNode } from "react";
import { t } from "@lumaro/localization";
import { ChatView } from "../components/chat/ChatView";
import { HomeView } from "../components/home/HomeView";
import { ScreenPlaceholder } from "../components/placeholder/ScreenPlaceholder";

/** "thread": fills the column; "page": sits in the common page shell; "self": brings its own frame. */
export type ScreenFrame = "thread" | "page" | "self";

export interface ScreenDescriptor {
  /** Which screen this is, for tests and markers. */
  readonly name: string;
  /** The decoded path argument of a screen under a prefix. */
  readonly argument?: string;
  readonly frame: ScreenFrame;
  readonly content: ReactNode;
}

export type ResolvedRoute =
  { readonly kind: "redirect"; readonly to: string } | { readonly kind: "screen"; readonly screen: ScreenDescriptor };

function screen(name: string, frame: ScreenFrame, content: ReactNode, argument?: string): ScreenDescriptor {
  return argument === undefined ? { name, frame, content } : { name, frame, content, argument };
}

/** The screens of the application by name. */
export const applicationScreens = {
  home: () => screen("home", "thread", <HomeView />),
  ideas: () => screen("ideas", "page", <ScreenPlaceholder name="ideas" title={t("web.pageTitle.ideas")} />),
  goals: () => screen("goals", "self", <ScreenPlaceholder name="goals" title={t("web.pageTitle.goals")} />),
  scheduled: () =>
    screen("scheduled", "self", <ScreenPlaceholder name="scheduled" title={t("web.pageTitle.scheduled")} />),
  library: () => screen("library", "page", <ScreenPlaceholder name="library" title={t("web.pageTitle.library")} />),
  memory: () => screen("memory", "self", <ScreenPlaceholder name="memory" title={t("web.pageTitle.memory")} />),
  account: () => screen("account", "page", <ScreenPlaceholder name="account" title={t("web.pageTitle.account")} />),
  notifications: () =>
    screen(
      "notifications",
      "page",
      <ScreenPlaceholder name="notifications" title={t("web.pageTitle.notifications")} />,
    ),
  permissions: () =>
    screen("permissions", "page", <ScreenPlaceholder name="permissions" title={t("web.pageTitle.permissions")} />),
  signIns: () => screen("sign-ins", "page", <ScreenPlaceholder name="sign-ins" title={t("web.pageTitle.signIns")} />),
  apps: (tab?: "skills") =>
    screen(
      tab ? `apps-${tab}` : "apps",
      "page",
      <ScreenPlaceholder name="apps" title={t("web.pageTitle.apps")} detail={tab} />,
    ),
  appsCategory: (category: string) =>
    screen(
      "apps-category",
      "page",
      <ScreenPlaceholder name="apps-category" title={t("web.pageTitle.apps")} detail={category} />,
      category,
    ),
  mcpServer: (name: string) =>
    screen("mcp-server", "page", <ScreenPlaceholder name="mcp-server" title={name} detail={name} />, name),
  app: (slug: string) => screen("app", "page", <ScreenPlaceholder name="app" title={slug} detail={slug} />, slug),
  chat: (sessionId: string) => screen("chat", "thread", <ChatView key={sessionId} sessionId={sessionId} />, sessionId),
};

const REDIRECTS: Record<string, string> = {
  "/agent": "/home?panel=about",
  "/config/agent": "/home?panel=about",
  "/config/appearance": "/config/account",
  "/activity": "/home?panel=activity",
  "/config/skills": "/apps?tab=skills",
  "/config/integrations": "/apps?tab=connected",
  "/chat": "/home",
  "/tasks": "/scheduled",
  "/files": "/library",
};

const FIXED: Record<string, () => ScreenDescriptor> = {
  "/": applicationScreens.home,
  "/home": applicationScreens.home,
  "/ideas": applicationScreens.ideas,
  "/goals": applicationScreens.goals,
  "/scheduled": applicationScreens.scheduled,
  "/library": applicationScreens.library,
  "/config/memory": applicationScreens.memory,
  "/config/account": applicationScreens.account,
  "/config/notifications": applicationScreens.notifications,
  "/config/permissions": applicationScreens.permissions,
  "/config/sign-ins": applicationScreens.signIns,
  "/apps": () => applicationScreens.apps(),
  "/apps/skills": () => applicationScreens.apps("skills"),
};

const PREFIXES: readonly (readonly [string, (argument: string) => ScreenDescriptor])[] = [
  ["/chat/", applicationScreens.chat],
  ["/apps/category/", applicationScreens.appsCategory],
  ["/apps/mcp/", applicationScreens.mcpServer],
  ["/apps/", applicationScreens.app],
];

/**
 * What a path shows: a redirect, a fixed screen, a screen under a prefix
 * (given the decoded rest of the path), or else the main conversation. A rest
 * that cannot be decoded (a malformed percent-escape) sends the window home.
 */
export function resolveApplicationRoute(pathname: string): ResolvedRoute {
  const redirect = REDIRECTS[pathname];
  if (redirect !== undefined) return { kind: "redirect", to: redirect };
  const fixed = FIXED[pathname];
  if (fixed) return { kind: "screen", screen: fixed() };
  for (const [prefix, make] of PREFIXES) {
    if (!pathname.startsWith(prefix) || pathname.length === prefix.length) continue;
    let argument: string;
    try {
      argument = decodeURIComponent(pathname.slice(prefix.length));
    } catch {
      return { kind: "redirect", to: "/home" };
    }
    return { kind: "screen", screen: make(argument) };
  }
  return { kind: "screen", screen: applicationScreens.home() };
}
