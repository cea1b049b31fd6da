/**
 * The agent's permission rules: what applies when no rule is saved, which rule
 * of an action is its own and which are exceptions, how a rule is validated,
 * and when two scopes are the same.
 */
import type {
  PermissionCategory,
  PermissionEffect,
  PermissionRule,
  PermissionRuleChange,
  PermissionScope,
  PermissionSettings,
} from "@lumaro/client";
import { localization, t, type MessageKey } from "@lumaro/localization";

export type PermissionDefaults = PermissionSettings["defaults"];

/** The agent's own abilities, in the order the screens list them. */
export const AGENT_PERMISSION_ACTIONS = [
  { value: "builtin:bash", stem: "bash" },
  { value: "builtin:write", stem: "write" },
  { value: "builtin:edit", stem: "edit" },
  { value: "builtin:web_fetch", stem: "webFetch" },
  { value: "builtin:web_search", stem: "webSearch" },
  { value: "builtin:browser_open", stem: "browserOpen" },
  { value: "builtin:browser_confirm", stem: "browserConfirm" },
  { value: "builtin:browser_sign_in", stem: "browserSignIn" },
] as const;

export type AgentPermissionAction = (typeof AGENT_PERMISSION_ACTIONS)[number];

export function agentActionLabel(action: AgentPermissionAction): string {
  return t(`core.permission.agent.${action.stem}.label` as MessageKey);
}

export function agentActionDescription(action: AgentPermissionAction): string {
  return t(`core.permission.agent.${action.stem}.description` as MessageKey);
}

/** The effect of an action when the user saved no rule for it. */
export function defaultPermissionEffect(
  action: string,
  category: PermissionCategory | undefined,
  defaults: PermissionDefaults | undefined,
): PermissionEffect {
  if (!defaults) return "ask";
  const known = category ?? defaults.categories[action];
  if (defaults.allow_actions.includes(action)) return "allow";
  if (known !== undefined && defaults.allow_categories.includes(known)) return "allow";
  return defaults.effect;
}

export function isScoped(scope: PermissionScope): boolean {
  return scope.hostname !== undefined || scope.recipient !== undefined || scope.account !== undefined;
}

/** The action's own rule: its first rule without a scope. */
export function actionRule(rules: readonly PermissionRule[], action: string): PermissionRule | undefined {
  return rules.find((rule) => rule.action === action && !isScoped(rule.scope));
}

/** The action's exceptions: its rules with a scope. */
export function actionExceptions(rules: readonly PermissionRule[], action: string): PermissionRule[] {
  return rules.filter((rule) => rule.action === action && isScoped(rule.scope));
}

/** The change that gives an action `effect` everywhere it has no exception. */
export function actionChange(
  rules: readonly PermissionRule[],
  action: string,
  effect: PermissionEffect,
): PermissionRuleChange {
  const saved = actionRule(rules, action);
  return { ...(saved ? { id: saved.id } : {}), action, effect, scope: {} };
}

const ACTION_PATTERN = /^(?:composio:[A-Z0-9_]+|mcp:[A-Za-z0-9_.-]+(?::[A-Za-z0-9_.-]+)?|builtin:[A-Za-z0-9_.-]+)$/;
const RECIPIENT_PATTERN = /^[^\s@<>;,]+@[^\s@<>;,]+$/;

export interface PermissionRuleErrors {
  readonly action?: string;
  readonly hostname?: string;
  readonly recipient?: string;
  readonly account?: string;
}

export function validatePermissionRule(rule: { action: string; scope: PermissionScope }): PermissionRuleErrors {
  const errors: { -readonly [K in keyof PermissionRuleErrors]: string } = {};
  if (rule.action.length > 300 || !ACTION_PATTERN.test(rule.action)) errors.action = t("permissions.error.action");
  const hostname = hostnameError(rule.scope.hostname);
  if (hostname) errors.hostname = hostname;
  const { recipient, account } = rule.scope;
  if (recipient !== undefined && (recipient.length > 320 || !RECIPIENT_PATTERN.test(recipient)))
    errors.recipient = t("permissions.error.recipient");
  if (account !== undefined && (account.length > 200 || /[*?]/.test(account)))
    errors.account = t("permissions.error.account");
  return errors;
}

function hostnameError(hostname: string | undefined): string | undefined {
  if (hostname === undefined) return undefined;
  if (hostname.length > 253 || /[\s/:@#\\*?]/.test(hostname)) return t("permissions.error.hostnameExact");
  return URL.canParse(`https://${hostname}`) ? undefined : t("permissions.error.hostnameInvalid");
}

function normalHostname(value: string): string {
  try {
    return new URL(`https://${value}`).hostname.replace(/\.$/, "");
  } catch {
    return value;
  }
}

function normalRecipient(value: string): string {
  const at = value.lastIndexOf("@");
  return at < 0 ? value : `${value.slice(0, at)}@${normalHostname(value.slice(at + 1))}`;
}

const NORMALISE = {
  hostname: normalHostname,
  recipient: normalRecipient,
  account: (value: string) => value,
} as const;
const SCOPE_KEYS = ["hostname", "recipient", "account"] as const;

function sameValue(key: (typeof SCOPE_KEYS)[number], left: string, right: string): boolean {
  return NORMALISE[key](left) === NORMALISE[key](right);
}

export function samePermissionScope(left: PermissionScope, right: PermissionScope): boolean {
  return SCOPE_KEYS.every((key) => {
    const [a, b] = [left[key], right[key]];
    if (a === undefined || b === undefined) return a === b;
    return sameValue(key, a, b);
  });
}

/** Whether a saved "Never" rule covers some uses of `rule`: then the new rule never applies there. */
export function overlappingBlock(
  rule: { action: string; effect: PermissionEffect; scope: PermissionScope },
  saved: readonly PermissionRule[],
  editingId?: string,
): boolean {
  if (rule.effect === "deny") return false;
  return saved.some(
    (other) =>
      other.id !== editingId &&
      other.action === rule.action &&
      other.effect === "deny" &&
      SCOPE_KEYS.every((key) => {
        const [a, b] = [rule.scope[key], other.scope[key]];
        return a === undefined || b === undefined || sameValue(key, a, b);
      }),
  );
}

export interface PermissionConditions {
  readonly website: boolean;
  readonly recipient: boolean;
  readonly account: boolean;
}

/** Which conditions the rule form offers for an action. */
export function permissionConditions(action: string, scope: PermissionScope): PermissionConditions {
  return {
    website: action === "builtin:web_fetch" || scope.hostname !== undefined,
    recipient: action === "composio:GMAIL_SEND_EMAIL" || scope.recipient !== undefined,
    account: action.startsWith("composio:") || scope.account !== undefined,
  };
}

/** The explanation of what a scope means for an action. */
export function scopeExplanation(action: string): string {
  if (action.startsWith("mcp:")) return t("permissions.explain.mcp");
  const stem = {
    "builtin:bash": "bash",
    "builtin:write": "write",
    "builtin:edit": "edit",
    "builtin:web_search": "webSearch",
  }[action];
  return t(`permissions.explain.${stem ?? "other"}` as MessageKey);
}

/** The one-sentence summary of a rule. */
export function permissionOutcome(
  rule: { effect: PermissionEffect; scope: PermissionScope },
  label: string,
  accountLabel?: string,
): string {
  if (!isScoped(rule.scope)) return t(`permissions.outcome.${rule.effect}.always` as MessageKey, { label });
  const { hostname, recipient, account } = rule.scope;
  const parts = [
    hostname !== undefined && hostname !== "" ? t("permissions.outcome.on", { hostname }) : null,
    recipient !== undefined && recipient !== "" ? t("permissions.outcome.to", { recipient }) : null,
    account !== undefined && account !== ""
      ? t("permissions.outcome.with", { account: accountLabel ?? t("permissions.outcome.selectedAccount") })
      : null,
  ].filter((part): part is string => part !== null);
  const scope =
    parts.length === 0 ? t("permissions.outcome.everyUse") : localization.formatList(parts, { type: "conjunction" });
  return t(`permissions.outcome.${rule.effect}.scoped` as MessageKey, { label, scope });
}

/** The readable name of an app's action. */
export function actionLabel(tool: { slug: string; name: string }, toolkitSlug: string): string {
  const prefix = `${toolkitSlug}_`.toLowerCase();
  const source = tool.slug.toLowerCase().startsWith(prefix) ? tool.slug.slice(prefix.length) : tool.name;
  const text = source.replace(/[_-]+/g, " ").replace(/\s+/g, " ").trim().toLowerCase();
  return text === "" ? tool.name : text.charAt(0).toUpperCase() + text.slice(1);
}

/** The readable name of a tool of a custom server. */
export function mcpToolLabel(name: string, server: string): string {
  const spaced = name.replace(/([a-z0-9])([A-Z])/g, "$1 $2").replace(/\./g, " ");
  return actionLabel({ slug: spaced, name: spaced }, server);
}
