/** How an approval reads: its title, where it acts, and the rows of what it will do. */
import type { Approval, AppDetail, PermissionAction, PermissionCategory } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { capitalFirst } from "../chat/label-subjects";
import { toolLabel } from "../chat/tool-labels";
import { asSentence, toolArguments, type ArgumentRow } from "./arguments";

/** What an approval card needs of the app an action belongs to. */
export type ApprovalApp = Partial<Pick<AppDetail, "name" | "tools" | "accounts">>;

export interface ApprovalPresentation {
  readonly title: string;
  /** The title is the agent's own words. */
  readonly titleFromAgent?: true;
  readonly app?: string;
  readonly account?: string;
  readonly site?: string;
  readonly details: readonly ArgumentRow[];
  readonly category: PermissionCategory;
}

type Fields = Record<string, unknown>;

function fieldsOf(input: unknown): Fields {
  return input !== null && typeof input === "object" && !Array.isArray(input) ? (input as Fields) : {};
}

function nonBlank(value: unknown): string | undefined {
  return typeof value === "string" && value.trim() !== "" ? value.trim() : undefined;
}

/** The tool input of an approval: its JSON, or the text itself when it is no JSON. */
export function approvalInput(argumentsJson: string): unknown {
  try {
    return JSON.parse(argumentsJson) as unknown;
  } catch {
    return argumentsJson;
  }
}

/** The app tool's slug without the app's prefix ("GMAIL_SEND_EMAIL" → "SEND_EMAIL"). */
function actionRest(slug: string, appSlug: string | undefined): string {
  if (appSlug === undefined) {
    const split = slug.indexOf("_");
    return split === -1 ? "" : slug.slice(split + 1);
  }
  if (slug.toLowerCase() === appSlug.toLowerCase()) return "";
  const prefix = `${appSlug}_`;
  return slug.toLowerCase().startsWith(prefix.toLowerCase()) ? slug.slice(prefix.length) : slug;
}

function appActionTitle(slug: string, appSlug: string | undefined, app: ApprovalApp | null): string {
  const own = app?.tools?.find((tool) => tool.slug.toLowerCase() === slug.toLowerCase());
  if (own && own.name.trim() !== "") return asSentence(own.name);
  const rest = asSentence(actionRest(slug, appSlug));
  return rest === "" ? t("client.approval.useApp") : rest;
}

function accountLabel(action: PermissionAction, app: ApprovalApp | null): string | undefined {
  const id = action.scope.account;
  if (id === undefined) return undefined;
  const label = app?.accounts?.find((account) => account.id === id)?.label;
  return label !== undefined && label !== "" && label !== id ? label : undefined;
}

function appAction(slug: string, input: Fields, action: PermissionAction, app: ApprovalApp | null) {
  const appName = nonBlank(app?.name) ?? (action.app === undefined ? undefined : asSentence(action.app));
  const account = accountLabel(action, app);
  return {
    title: appActionTitle(slug, action.app, app),
    ...(appName === undefined ? {} : { app: appName }),
    ...(account === undefined ? {} : { account }),
    details: toolArguments(input.input),
  };
}

function withSite(site: string | undefined) {
  return site === undefined ? {} : { site };
}

function browserConfirm(summary: string, input: Fields) {
  const site = nonBlank(input.page_host);
  const button = { button: input.label, url: input.url };
  const shown = Object.fromEntries(Object.entries(button).filter(([, value]) => value !== undefined));
  return {
    title: summary,
    titleFromAgent: true as const,
    ...withSite(site),
    details: [
      ...(site === undefined ? [] : [{ label: t("client.approval.site"), value: site }]),
      ...toolArguments(shown),
    ],
  };
}

/** The tool's action phrase: its intent with a capital, else its title. */
function actionPhrase(toolName: string, input: unknown): string {
  const label = toolLabel(toolName, input);
  return label.intent === undefined ? label.title : capitalFirst(label.intent);
}

export function presentApproval(
  toolName: string,
  input: unknown,
  action: PermissionAction,
  app: ApprovalApp | null,
): ApprovalPresentation {
  const fields = fieldsOf(input);
  const category = action.category;
  const tool = nonBlank(fields.tool);
  if (toolName === "composio_execute" && typeof fields.tool === "string")
    return { ...appAction(tool ?? fields.tool, fields, action, app), category };
  const summary = nonBlank(fields.summary);
  if (toolName === "browser_confirm" && summary !== undefined) return { ...browserConfirm(summary, fields), category };
  const reason = nonBlank(fields.reason);
  if (toolName === "browser_hand_over" && reason !== undefined)
    return { title: reason, titleFromAgent: true, ...withSite(nonBlank(fields.page_host)), details: [], category };
  return { title: actionPhrase(toolName, input), details: toolArguments(input), category };
}

/** The presentation of a listed approval; a send to a known recipient names it in the title. */
export function summarizeApproval(approval: Approval, app: ApprovalApp | null = null): ApprovalPresentation {
  const shown = presentApproval(approval.tool_name, approvalInput(approval.arguments_json), approval.action, app);
  const recipient = approval.action.scope.recipient;
  if (approval.action.category !== "send" || recipient === undefined) return shown;
  return { ...shown, title: t("chat.approval.titleTo", { title: shown.title, recipient }) };
}
