/** The standing rules an approval can offer instead of asking again. */
import type { PermissionAction, PermissionRule, PermissionRuleInput } from "@lumaro/client";
import { t } from "@lumaro/localization";

export type StandingScope = "recipient" | "hostname" | "account" | "action" | "server";

export interface StandingChoice {
  readonly scope: StandingScope;
  readonly label: string;
}

/** The MCP server of an action named "mcp:" + server + …, or null. */
export function mcpServer(actionName: string): string | null {
  const match = /^mcp:([^:]+)/.exec(actionName);
  return match ? match[1]! : null;
}

export function standingChoices(action: PermissionAction): StandingChoice[] {
  if (!action.can_remember) return [];
  const { recipient, hostname, account } = action.scope;
  if (recipient !== undefined) return [{ scope: "recipient", label: t("chat.approval.onlyTo", { recipient }) }];
  if (hostname !== undefined) return [{ scope: "hostname", label: t("chat.approval.onlyOn", { hostname }) }];
  if (account !== undefined) return [{ scope: "account", label: t("chat.approval.forThisAccount") }];
  const everyTime: StandingChoice = { scope: "action", label: t("chat.approval.everyTime") };
  const server = mcpServer(action.name);
  if (server === null) return [everyTime];
  return [everyTime, { scope: "server", label: t("chat.approval.everyServerTool", { server }) }];
}

/** The rule that allows every tool of the action's MCP server. */
export function serverRule(server: string): PermissionRuleInput {
  return { action: `mcp:${server}`, effect: "allow", scope: {} };
}

/** The allow rule the platform saved for a remembered approval: same action name and the same scope. */
export function rememberedRule(rules: readonly PermissionRule[], action: PermissionAction): PermissionRule | null {
  const { hostname, recipient, account } = action.scope;
  return (
    rules.find(
      (rule) =>
        rule.effect === "allow" &&
        rule.action === action.name &&
        rule.scope.hostname === hostname &&
        rule.scope.recipient === recipient &&
        rule.scope.account === account,
    ) ?? null
  );
}
