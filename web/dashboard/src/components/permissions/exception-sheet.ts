/** What the "Add an exception" sheet sends: the scope as typed made exact, its errors, and the change. */
import type { PermissionEffect, PermissionRule, PermissionRuleChange, PermissionScope } from "@lumaro/client";
import { samePermissionScope, validatePermissionRule, type PermissionRuleErrors } from "@lumaro/core";
import { t } from "@lumaro/localization";

/** The scope with the website trimmed and lower-cased and the recipient trimmed. */
export function normalSheetScope(scope: PermissionScope): PermissionScope {
  const normal: { -readonly [K in keyof PermissionScope]: PermissionScope[K] } = { ...scope };
  if (scope.hostname !== undefined) normal.hostname = scope.hostname.trim().toLowerCase();
  if (scope.recipient !== undefined) normal.recipient = scope.recipient.trim();
  return normal;
}

/** The errors of a normalised rule; an "only this" condition left empty says what to enter. */
export function sheetErrors(action: string, scope: PermissionScope): PermissionRuleErrors {
  const errors = { ...validatePermissionRule({ action, scope }) };
  if (scope.hostname === "") errors.hostname = t("permissions.error.websiteExample");
  if (scope.recipient === "") errors.recipient = t("permissions.error.recipientEmpty");
  return errors;
}

export function hasErrors(errors: PermissionRuleErrors): boolean {
  return Object.values(errors).some((error) => error !== undefined);
}

/** The change to save: the saved rule of the same action and scope is updated, otherwise one is created. */
export function sheetChange(
  rules: readonly PermissionRule[],
  action: string,
  effect: PermissionEffect,
  scope: PermissionScope,
): PermissionRuleChange {
  const same = rules.find((rule) => rule.action === action && samePermissionScope(rule.scope, scope));
  return same ? { id: same.id, action, effect, scope } : { action, effect, scope };
}
