/** The inline form that adds one exception (a website, a recipient or an account) to a permission row. */
import { useState, type FormEvent, type KeyboardEvent } from "react";
import type { PermissionEffect, PermissionScope } from "@lumaro/client";
import { validatePermissionRule } from "@lumaro/core";
import { t } from "@lumaro/localization";
import { BUTTON_CLASS, ICON_BUTTON_CLASS } from "@lumaro/ui";
import { X } from "lucide-react";
import { EFFECTS, effectWord } from "./EffectControl";

export type ExceptionKind = "website" | "recipient" | "account";

export interface AccountChoice {
  readonly id: string;
  readonly label: string;
}

const EMPTY = {
  website: "permissions.error.websiteEmpty",
  recipient: "permissions.error.recipientEmpty",
  account: "permissions.error.accountEmpty",
} as const;
const SCOPE_KEY = { website: "hostname", recipient: "recipient", account: "account" } as const;
const PLACEHOLDER = { website: "example.com", recipient: "name@example.com", account: "" } as const;

/** The scope the form's value makes, and the error to show for it, if any. */
export function exceptionScope(
  kind: ExceptionKind,
  action: string,
  raw: string,
): { scope: PermissionScope; error?: string } {
  const value = kind === "website" ? raw.trim().toLowerCase() : kind === "recipient" ? raw.trim() : raw;
  const scope = { [SCOPE_KEY[kind]]: value };
  if (value === "") return { scope, error: t(EMPTY[kind]) };
  return { scope, error: validatePermissionRule({ action, scope })[SCOPE_KEY[kind]] };
}

export function ExceptionForm({
  kind,
  action,
  current,
  accounts = [],
  busy,
  onSubmit,
  onCancel,
}: {
  kind: ExceptionKind;
  action: string;
  current: PermissionEffect;
  accounts?: readonly AccountChoice[];
  busy: boolean;
  onSubmit(effect: PermissionEffect, scope: PermissionScope): void;
  onCancel(): void;
}) {
  const offered = EFFECTS.filter((effect) => effect !== current);
  const [effect, setEffect] = useState(offered[0]!);
  const [value, setValue] = useState(kind === "account" ? (accounts[0]?.id ?? "") : "");
  const [submitted, setSubmitted] = useState(false);
  const { scope, error } = exceptionScope(kind, action, value);
  const cancelOnEscape = (event: KeyboardEvent) => event.key === "Escape" && onCancel();

  function submit(event: FormEvent) {
    event.preventDefault();
    setSubmitted(true);
    if (error === undefined) onSubmit(effect, scope);
  }

  const field =
    kind === "account" ? (
      <select
        aria-label={t("permissions.exception.account")}
        value={value}
        disabled={busy}
        onChange={(event) => setValue(event.target.value)}
        onKeyDown={cancelOnEscape}
        className="rounded-lg border border-border bg-transparent px-2 py-1 text-[13px]"
      >
        {accounts.map((account) => (
          <option key={account.id} value={account.id}>
            {account.label}
          </option>
        ))}
      </select>
    ) : (
      <input
        aria-label={t(kind === "website" ? "permissions.exception.website" : "permissions.exception.recipient")}
        placeholder={PLACEHOLDER[kind]}
        value={value}
        disabled={busy}
        autoComplete="off"
        spellCheck={false}
        onChange={(event) => setValue(event.target.value)}
        onKeyDown={cancelOnEscape}
        className="min-w-0 flex-1 rounded-lg border border-border bg-transparent px-2 py-1 text-[13px]"
      />
    );

  return (
    <form className="grid gap-1.5 py-2 pl-8" onSubmit={submit} data-testid="exception-form">
      <div className="flex items-center gap-2">
        <select
          aria-label={t("permissions.effectFor", { label: action })}
          value={effect}
          disabled={busy}
          onChange={(event) => setEffect(event.target.value as PermissionEffect)}
          onKeyDown={cancelOnEscape}
          className="rounded-lg border border-border bg-transparent px-2 py-1 text-[13px]"
        >
          {offered.map((choice) => (
            <option key={choice} value={choice}>
              {effectWord(choice)}
            </option>
          ))}
        </select>
        {field}
        <button type="submit" className={BUTTON_CLASS} disabled={busy}>
          {t("permissions.exception.add")}
        </button>
        <button type="button" className={ICON_BUTTON_CLASS} aria-label={t("common.cancel")} onClick={onCancel}>
          <X size={14} />
        </button>
      </div>
      {submitted && error !== undefined && (
        <p role="alert" className="m-0 text-[12px] text-destructive">
          {error}
        </p>
      )}
    </form>
  );
}
