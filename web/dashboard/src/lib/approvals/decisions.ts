/** Sending the user's answer to an approval, and taking back a standing "allow". */
import { ProblemError, type ApplicationApi, type Approval, type PermissionRule } from "@lumaro/client";
import { errorText as failureText } from "@lumaro/core";
import { t } from "@lumaro/localization";
import { mcpServer, rememberedRule, serverRule, type StandingScope } from "./standing";

export type ApprovalAnswer =
  | { readonly kind: "deny" }
  | { readonly kind: "allowOnce" }
  | { readonly kind: "always"; readonly scope: StandingScope };

export type DecisionApi = Pick<
  ApplicationApi,
  "resolveApproval" | "createPermissionRule" | "deletePermissionRule" | "getPermissions"
>;

/** What a standing "allow" left behind, so that it can be taken back. */
export type StandingAllow =
  | { readonly kind: "remembered"; readonly approval: Approval }
  | { readonly kind: "server"; readonly server: string; readonly rule: PermissionRule };

export interface DecisionResult {
  readonly resolved: Approval;
  readonly standing: StandingAllow | null;
}

/** The text of a failure: the problem's detail when it has one, else the app's text of the error. */
export function errorText(error: unknown): string {
  if (error instanceof ProblemError && error.detail.trim() !== "") return error.detail;
  return failureText(error);
}

/**
 * Allowing a whole MCP server saves its rule first, then approves this one
 * call; a rule whose approval could not be resolved is deleted again.
 */
async function allowServer(api: DecisionApi, approval: Approval, server: string): Promise<DecisionResult> {
  const rule = await api.createPermissionRule(serverRule(server));
  try {
    const resolved = await api.resolveApproval(approval.id, "approve", false);
    return { resolved, standing: { kind: "server", server, rule } };
  } catch (error) {
    await api.deletePermissionRule(rule.id).catch(() => undefined);
    throw error;
  }
}

export async function sendAnswer(
  api: DecisionApi,
  approval: Approval,
  answer: ApprovalAnswer,
): Promise<DecisionResult> {
  if (answer.kind === "deny")
    return { resolved: await api.resolveApproval(approval.id, "deny", false), standing: null };
  if (answer.kind === "allowOnce")
    return { resolved: await api.resolveApproval(approval.id, "approve", false), standing: null };
  const server = mcpServer(approval.action.name);
  if (answer.scope === "server" && server !== null) return allowServer(api, approval, server);
  const resolved = await api.resolveApproval(approval.id, "approve", true);
  return { resolved, standing: { kind: "remembered", approval } };
}

function undoFailure(error: unknown): string {
  const text = errorText(error).trim();
  return text === "" ? t("tool.approval.undoFailed") : t("tool.approval.undoFailedDetail", { error: text });
}

/** Takes back a standing "allow"; gives the notice to show and whether the rules changed. */
export async function undoStandingAllow(
  api: DecisionApi,
  standing: StandingAllow,
  name: string,
): Promise<{ readonly ok: boolean; readonly text: string }> {
  try {
    let ruleId: string;
    if (standing.kind === "server") {
      ruleId = standing.rule.id;
    } else {
      const rule = rememberedRule((await api.getPermissions()).rules, standing.approval.action);
      if (rule === null) return { ok: true, text: t("tool.approval.alreadyAsks", { name }) };
      ruleId = rule.id;
    }
    await api.deletePermissionRule(ruleId);
    return { ok: true, text: t("tool.approval.willAsk", { name }) };
  } catch (error) {
    return { ok: false, text: undoFailure(error) };
  }
}
