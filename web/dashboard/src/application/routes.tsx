import { isValidElement, type ComponentType, type ReactNode } from "react";
import { splitRoute } from "./navigation";
import { preloadable } from "./preloadable";

/** Each lazy screen's loader, so that a screen's code can be fetched before it first shows. */
const screenLoaders = new Map<unknown, () => Promise<unknown>>();

/**
 * A screen whose code is a chunk of its own, fetched the first time the
 * screen shows (or when `preloadScreen` asks), so that the start-up entry
 * carries none of the screens.
 */
function lazyScreen<Props extends object>(load: () => Promise<ComponentType<Props>>) {
  const screen = preloadable(load);
  screenLoaders.set(screen.Component, screen.preload);
  return screen.Component;
}

const HomeView = lazyScreen(async () => (await import("../components/home/HomeView")).HomeView);
const ChatView = lazyScreen(async () => (await import("../components/chat/ChatView")).ChatView);
const AccountScreen = lazyScreen(async () => (await import("../components/account/AccountScreen")).AccountScreen);
const AppScreen = lazyScreen(async () => (await import("../components/apps/AppScreen")).AppScreen);
const AppsCategoryScreen = lazyScreen(
  async () => (await import("../components/apps/AppsCategoryScreen")).AppsCategoryScreen,
);
const AppsScreen = lazyScreen(async () => (await import("../components/apps/AppsScreen")).AppsScreen);
const McpServerScreen = lazyScreen(async () => (await import("../components/apps/McpServerScreen")).McpServerScreen);
const GoalsScreen = lazyScreen(async () => (await import("../components/goals/GoalsScreen")).GoalsScreen);
const IdeasScreen = lazyScreen(async () => (await import("../components/ideas/IdeasScreen")).IdeasScreen);
const LibraryScreen = lazyScreen(async () => (await import("../components/library/LibraryScreen")).LibraryScreen);
const MemoryScreen = lazyScreen(async () => (await import("../components/memory/MemoryScreen")).MemoryScreen);
const NotificationsScreen = lazyScreen(
  async () => (await import("../components/notifications/NotificationsScreen")).NotificationsScreen,
);
const PermissionsScreen = lazyScreen(
  async () => (await import("../components/permissions/PermissionsScreen")).PermissionsScreen,
);
const ScheduledScreen = lazyScreen(
  async () => (await import("../components/scheduled/ScheduledScreen")).ScheduledScreen,
);
const SignInsScreen = lazyScreen(async () => (await import("../components/sign-ins/SignInsScreen")).SignInsScreen);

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
  ideas: () => screen("ideas", "page", <IdeasScreen />),
  goals: () => screen("goals", "self", <GoalsScreen />),
  scheduled: () => screen("scheduled", "self", <ScheduledScreen />),
  library: () => screen("library", "page", <LibraryScreen />),
  memory: () => screen("memory", "self", <MemoryScreen />),
  account: () => screen("account", "page", <AccountScreen />),
  notifications: () => screen("notifications", "page", <NotificationsScreen />),
  permissions: () => screen("permissions", "page", <PermissionsScreen />),
  signIns: () => screen("sign-ins", "page", <SignInsScreen />),
  apps: (tab?: "skills") => screen(tab ? `apps-${tab}` : "apps", "page", <AppsScreen tab={tab} />),
  appsCategory: (category: string) =>
    screen("apps-category", "page", <AppsCategoryScreen category={category} />, category),
  mcpServer: (name: string) => screen("mcp-server", "page", <McpServerScreen name={name} />, name),
  app: (slug: string) => screen("app", "page", <AppScreen slug={slug} />, slug),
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

/**
 * Starts fetching a screen's code, so that it arrives while other work (the
 * session, the account) is still under way. A failure is left for the
 * screen's own load to meet and show.
 */
export function preloadScreen(screen: ScreenDescriptor): void {
  if (!isValidElement(screen.content)) return;
  screenLoaders
    .get(screen.content.type)?.()
    .catch(() => undefined);
}

/** The screen a path shows, after its redirect if it has one. */
export function screenAt(pathname: string): ScreenDescriptor | null {
  let route = resolveApplicationRoute(pathname);
  if (route.kind === "redirect") route = resolveApplicationRoute(splitRoute(route.to).pathname);
  return route.kind === "screen" ? route.screen : null;
}
