import { afterEach, describe, expect, it } from "vitest";
import { localization } from "@lumaro/localization";
import { applicationPageTitle, siteHeaderContent } from "./page-title";
import { resolveApplicationRoute } from "./routes";

afterEach(() => localization.setLocale("en"));

/** A route as "redirect <to>" or "<screen> <frame>[ <argument>]". */
function describeRoute(pathname: string): string {
  const route = resolveApplicationRoute(pathname);
  if (route.kind === "redirect") return `redirect ${route.to}`;
  const { name, frame, argument } = route.screen;
  return argument === undefined ? `${name} ${frame}` : `${name} ${frame} ${argument}`;
}

describe("route resolution", () => {
  it.each([
    ["/agent", "redirect /home?panel=about"],
    ["/config/agent", "redirect /home?panel=about"],
    ["/config/appearance", "redirect /config/account"],
    ["/activity", "redirect /home?panel=activity"],
    ["/config/skills", "redirect /apps?tab=skills"],
    ["/config/integrations", "redirect /apps?tab=connected"],
    ["/chat", "redirect /home"],
    ["/tasks", "redirect /scheduled"],
    ["/files", "redirect /library"],
    ["/", "home thread"],
    ["/home", "home thread"],
    ["/ideas", "ideas page"],
    ["/goals", "goals self"],
    ["/scheduled", "scheduled self"],
    ["/library", "library page"],
    ["/config/memory", "memory self"],
    ["/config/account", "account page"],
    ["/config/notifications", "notifications page"],
    ["/config/permissions", "permissions page"],
    ["/config/sign-ins", "sign-ins page"],
    ["/apps", "apps page"],
    ["/apps/skills", "apps-skills page"],
    ["/chat/sess-1", "chat thread sess-1"],
    ["/chat/a%2Fb", "chat thread a/b"],
    ["/apps/category/x%20y", "apps-category page x y"],
    ["/apps/mcp/my%20server", "mcp-server page my server"],
    ["/apps/gmail", "app page gmail"],
    ["/apps/category/%E0%A4%A", "redirect /home"],
    ["/chat/%", "redirect /home"],
    ["/admin", "home thread"],
    ["/admin/users", "home thread"],
    ["/ideas/", "home thread"],
    ["/somewhere/else", "home thread"],
  ])("%s → %s", (pathname, expected) => {
    expect(describeRoute(pathname)).toBe(expected);
  });
});

describe("page titles", () => {
  it.each([
    ["/ideas", "activity", "Nova", "Activity"],
    ["/ideas", "approvals", "Nova", "Requests"],
    ["/ideas", "about", "Nova", "About Nova"],
    ["/home", "about", "", "About your agent"],
    ["/home", "about", "   ", "About your agent"],
    ["/home", "about", "Your agent", "About your agent"],
    ["/home", "about", null, "About your agent"],
    ["/home", "elsewhere", "Nova", "Your agent"],
    ["/agent", null, "Nova", "About Nova"],
    ["/config/agent", null, null, "About your agent"],
    ["/chat/abc", null, "Nova", "Conversation"],
    ["/apps/gmail", null, "Nova", "Apps"],
    ["/", null, "Nova", "Your agent"],
    ["/home", null, "Nova", "Your agent"],
    ["/chat", null, "Nova", "Your agent"],
    ["/ideas", null, "Nova", "Ideas"],
    ["/goals", null, "Nova", "Goals"],
    ["/scheduled", null, "Nova", "Scheduled"],
    ["/tasks", null, "Nova", "Scheduled"],
    ["/library", null, "Nova", "Library"],
    ["/apps", null, "Nova", "Apps"],
    ["/apps/skills", null, "Nova", "Apps"],
    ["/config/permissions", null, "Nova", "Permissions"],
    ["/config/sign-ins", null, "Nova", "Sign-ins"],
    ["/config/notifications", null, "Nova", "Notifications"],
    ["/config/account", null, "Nova", "Account"],
    ["/config/memory", null, "Nova", "Memory"],
    ["/activity", null, "Nova", "Activity"],
    ["/admin", null, "Nova", "Your agent"],
  ])("%s with panel %s and agent %j is %j", (pathname, panel, name, title) => {
    expect(applicationPageTitle(pathname, panel, name)).toBe(title);
  });

  it("compares the agent's name with the default name of the current language", () => {
    localization.setLocale("es");
    expect(applicationPageTitle("/home", "about", "Tu agente")).toBe("Acerca de tu agente");
    expect(applicationPageTitle("/home", "about", "Nova")).toBe("Acerca de Nova");
    expect(applicationPageTitle("/chat/x", null, "Nova")).toBe("Conversación");
  });
});

describe("site header", () => {
  it.each([
    ["/home", false, null],
    ["/chat/abc", false, null],
    ["/", true, "Lumaro"],
    ["/ideas", true, null],
    ["/config/account", true, null],
    ["/apps/gmail", true, null],
    ["/memories", true, null],
    ["/notifications", true, null],
    ["/admin/users", true, "users"],
    ["/admin/agent", true, "About Nova"],
    ["/admin/skills", true, "Apps"],
    ["/x/account", true, "Account"],
  ])("%s: shown %s with the heading %j", (pathname, isShown, heading) => {
    expect(siteHeaderContent(pathname, "Nova")).toEqual({ shown: isShown, heading });
  });
});
