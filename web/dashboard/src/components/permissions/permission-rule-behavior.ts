/** What a permission row shows when nothing is saved for it, and what choosing an effect in it does. */
import type { AppTool, PermissionEffect, PermissionRule, PermissionRuleChange } from "@lumaro/client";
import {
  actionChange,
  actionRule,
  appPermissionAction,
  defaultPermissionEffect,
  type AppPermissionGroup,
  type PermissionDefaults,
} from "@lumaro/core";

/** The effect of a built-in action's row without a rule of its own. */
export function builtinFallback(action: string, defaults: PermissionDefaults | undefined): PermissionEffect {
  return defaultPermissionEffect(action, undefined, defaults);
}

/** The effect of an app group's row without a rule of its own: the whole-app rule, else the group's default. */
export function groupFallback(
  app: { slug: string },
  group: AppPermissionGroup,
  rules: readonly PermissionRule[],
  defaults: PermissionDefaults | undefined,
): PermissionEffect {
  const whole = actionRule(rules, appPermissionAction(app));
  return whole?.effect ?? defaultPermissionEffect(appPermissionAction(app, group), group, defaults);
}

/** The effect of one app action's row without a rule of its own: that of its group's row. */
export function toolFallback(
  app: { slug: string },
  tool: Pick<AppTool, "slug" | "category">,
  rules: readonly PermissionRule[],
  defaults: PermissionDefaults | undefined,
): PermissionEffect {
  if (tool.category !== "unknown") {
    const group = actionRule(rules, appPermissionAction(app, tool.category));
    return group?.effect ?? groupFallback(app, tool.category, rules, defaults);
  }
  const whole = actionRule(rules, appPermissionAction(app));
  return whole?.effect ?? defaultPermissionEffect(`composio:${tool.slug}`, tool.category, defaults);
}

/** What choosing an effect in a row does: delete the row's own rule, save a change, or nothing. */
export type EffectChoice =
  | { readonly kind: "none" }
  | { readonly kind: "delete"; readonly id: string }
  | { readonly kind: "save"; readonly change: PermissionRuleChange };

export function chooseEffect(
  rules: readonly PermissionRule[],
  action: string,
  effect: PermissionEffect,
  fallback: PermissionEffect,
): EffectChoice {
  if (effect === fallback) {
    const saved = actionRule(rules, action);
    return saved ? { kind: "delete", id: saved.id } : { kind: "none" };
  }
  return { kind: "save", change: actionChange(rules, action, effect) };
}
