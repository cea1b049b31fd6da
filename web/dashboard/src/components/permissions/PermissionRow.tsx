/** One action's row: its effect, a reset to what applies without a rule, and its exceptions. */
import { useState, type ReactNode } from "react";
import { Trash2 } from "lucide-react";
import type { PermissionEffect, PermissionRule } from "@lumaro/client";
import { actionExceptions, actionRule } from "@lumaro/core";
import { t } from "@lumaro/localization";
import { ICON_BUTTON_CLASS } from "@lumaro/ui";
import { EffectControl, effectWord } from "./EffectControl";
import { ExceptionForm, type AccountChoice, type ExceptionKind } from "./ExceptionForm";
import { chooseEffect } from "./permission-rule-behavior";
import type { PermissionChanges } from "./usePermissionChanges";

const LINK_CLASS =
  "cursor-pointer border-0 bg-transparent p-0 text-[12px] font-medium text-primary underline-offset-2 hover:underline disabled:opacity-50";

export interface PermissionRowProps {
  readonly action: string;
  readonly label: string;
  readonly description?: string;
  readonly icon?: ReactNode;
  readonly rules: readonly PermissionRule[];
  readonly fallback: PermissionEffect;
  readonly changes: PermissionChanges;
  readonly exception?: ExceptionKind;
  readonly accounts?: readonly AccountChoice[];
  readonly indent?: boolean;
}

function exceptionTitle(rule: PermissionRule, accounts: readonly AccountChoice[]): string {
  const { hostname, recipient, account } = rule.scope;
  if (hostname !== undefined) return t("permissions.exceptOn", { hostname });
  if (recipient !== undefined) return t("permissions.exceptTo", { recipient });
  const label = accounts.find((choice) => choice.id === account)?.label ?? t("permissions.oneAccount");
  return t("permissions.exceptAs", { account: label });
}

export function PermissionRow({
  action,
  label,
  description,
  icon,
  rules,
  fallback,
  changes,
  exception,
  accounts = [],
  indent = false,
}: PermissionRowProps) {
  const [adding, setAdding] = useState(false);
  const own = actionRule(rules, action);
  const effect = own?.effect ?? fallback;
  return (
    <li className={indent ? "pl-6" : ""} data-action={action}>
      <div className="flex items-center gap-3 px-3 py-2.5">
        {icon}
        <div className="min-w-0 flex-1">
          <div className="text-[13px] font-medium">{label}</div>
          <div className="flex flex-wrap items-center gap-1 text-[12px] text-muted-foreground">
            {own ? (
              <>
                <span>{t("permissions.changedFrom", { effect: effectWord(fallback) })} ·</span>
                <button
                  type="button"
                  className={LINK_CLASS}
                  disabled={changes.busy}
                  onClick={() => changes.apply(chooseEffect(rules, action, fallback, fallback))}
                >
                  {t("permissions.reset")}
                </button>
              </>
            ) : (
              description
            )}
            {exception && (
              <button
                type="button"
                className={`${LINK_CLASS} ml-2`}
                disabled={changes.busy}
                onClick={() => setAdding(true)}
              >
                {t("permissions.addException")}
              </button>
            )}
          </div>
        </div>
        <EffectControl
          value={effect}
          label={label}
          disabled={changes.busy}
          onChoose={(chosen) => changes.apply(chooseEffect(rules, action, chosen, fallback))}
        />
      </div>
      {actionExceptions(rules, action).map((rule) => (
        <ExceptionRow key={rule.id} rule={rule} title={exceptionTitle(rule, accounts)} changes={changes} />
      ))}
      {adding && exception && (
        <ExceptionForm
          kind={exception}
          action={action}
          current={effect}
          accounts={accounts}
          busy={changes.busy}
          onCancel={() => setAdding(false)}
          onSubmit={(chosen, scope) => changes.save([{ action, effect: chosen, scope }], () => setAdding(false))}
        />
      )}
    </li>
  );
}

/** A saved rule's own effect control and its remove button. */
function RuleControls({
  rule,
  title,
  removeLabel,
  changes,
}: {
  rule: PermissionRule;
  title: string;
  removeLabel: string;
  changes: PermissionChanges;
}) {
  return (
    <>
      <EffectControl
        value={rule.effect}
        label={title}
        disabled={changes.busy}
        onChoose={(effect) => changes.save([{ id: rule.id, action: rule.action, effect, scope: rule.scope }])}
      />
      <button
        type="button"
        className={ICON_BUTTON_CLASS}
        aria-label={removeLabel}
        disabled={changes.busy}
        onClick={() => changes.remove(rule.id)}
      >
        <Trash2 size={14} />
      </button>
    </>
  );
}

function ExceptionRow({ rule, title, changes }: { rule: PermissionRule; title: string; changes: PermissionChanges }) {
  return (
    <div className="flex items-center gap-3 py-2 pr-3 pl-9" data-exception={rule.id}>
      <span className="min-w-0 flex-1 text-[13px]">{title}</span>
      <RuleControls rule={rule} title={title} removeLabel={t("permissions.removeException")} changes={changes} />
    </div>
  );
}

/** A rule listed on its own: its effect and a remove button. */
export function SavedRuleRow({
  rule,
  title,
  changes,
}: {
  rule: PermissionRule;
  title: string;
  changes: PermissionChanges;
}) {
  return (
    <li className="flex items-center gap-3 px-3 py-2.5" data-action={rule.action}>
      <span className="min-w-0 flex-1 text-[13px] font-medium">{title}</span>
      <RuleControls rule={rule} title={title} removeLabel={t("permissions.removeRule", { title })} changes={changes} />
    </li>
  );
}
