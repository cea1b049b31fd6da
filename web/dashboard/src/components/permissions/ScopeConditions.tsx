/** The exception sheet's conditions: which website, recipient or account the rule is limited to. */
import type { PermissionScope } from "@lumaro/client";
import type { PermissionConditions, PermissionRuleErrors } from "@lumaro/core";
import { t } from "@lumaro/localization";

const FIELD_CLASS = "w-full rounded-lg border border-border bg-transparent px-2.5 py-1.5 text-[13px]";
const TEXT_CONDITIONS = [
  {
    key: "hostname",
    every: "permissions.sheet.everyWebsite",
    only: "permissions.sheet.onlyWebsite",
    field: "permissions.exception.website",
    placeholder: "example.com",
  },
  {
    key: "recipient",
    every: "permissions.sheet.everyRecipient",
    only: "permissions.sheet.onlyRecipient",
    field: "permissions.exception.recipient",
    placeholder: "name@example.com",
  },
] as const;

/** The scope with one key set, or removed when the value is undefined. */
function withScope(scope: PermissionScope, key: keyof PermissionScope, value: string | undefined): PermissionScope {
  const { [key]: _removed, ...rest } = scope;
  return value === undefined ? rest : { ...rest, [key]: value };
}

export function ScopeConditions({
  conditions,
  scope,
  accounts,
  errors,
  onChange,
}: {
  conditions: PermissionConditions;
  scope: PermissionScope;
  accounts: readonly { id: string; label: string }[];
  errors: PermissionRuleErrors;
  onChange(scope: PermissionScope): void;
}) {
  const offered = { hostname: conditions.website, recipient: conditions.recipient };
  const saved = scope.account !== undefined && !accounts.some((account) => account.id === scope.account);
  return (
    <>
      {TEXT_CONDITIONS.filter((condition) => offered[condition.key]).map((condition) => {
        const value = scope[condition.key];
        return (
          <div key={condition.key} className="grid gap-1.5 text-[13px]">
            <select
              aria-label={t(condition.field)}
              className={FIELD_CLASS}
              value={value === undefined ? "every" : "only"}
              onChange={(event) =>
                onChange(withScope(scope, condition.key, event.target.value === "only" ? "" : undefined))
              }
            >
              <option value="every">{t(condition.every)}</option>
              <option value="only">{t(condition.only)}</option>
            </select>
            {value !== undefined && (
              <input
                aria-label={t(condition.only)}
                className={FIELD_CLASS}
                placeholder={condition.placeholder}
                value={value}
                autoComplete="off"
                spellCheck={false}
                onChange={(event) => onChange(withScope(scope, condition.key, event.target.value))}
              />
            )}
            {errors[condition.key] && (
              <p role="alert" className="m-0 text-[12px] text-destructive">
                {errors[condition.key]}
              </p>
            )}
          </div>
        );
      })}
      {conditions.account && (
        <select
          aria-label={t("permissions.exception.account")}
          className={FIELD_CLASS}
          value={scope.account ?? ""}
          onChange={(event) => onChange(withScope(scope, "account", event.target.value || undefined))}
        >
          <option value="">{t("permissions.sheet.everyAccount")}</option>
          {accounts.map((account) => (
            <option key={account.id} value={account.id}>
              {account.label}
            </option>
          ))}
          {saved && <option value={scope.account}>{t("permissions.sheet.savedAccount")}</option>}
        </select>
      )}
    </>
  );
}
