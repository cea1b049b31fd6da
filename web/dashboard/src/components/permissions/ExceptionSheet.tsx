/** The "Add an exception" sheet: one action, when it should work differently, and what it does then. */
import { Dialog } from "@base-ui/react/dialog";
import { useState, type FormEvent } from "react";
import { toast } from "sonner";
import type { App, PermissionEffect, PermissionRule, PermissionScope } from "@lumaro/client";
import {
  overlappingBlock,
  permissionConditions,
  permissionOutcome,
  scopeExplanation,
  type PermissionRuleErrors,
} from "@lumaro/core";
import { t } from "@lumaro/localization";
import { BACKDROP_CLASS, BUTTON_CLASS, DIALOG_TITLE_CLASS, Spinner, dialogClass } from "@lumaro/ui";
import { EffectControl } from "./EffectControl";
import { hasErrors, normalSheetScope, sheetChange, sheetErrors } from "./exception-sheet";
import { SearchPicker } from "./SearchPicker";
import { ScopeConditions } from "./ScopeConditions";
import type { PermissionChanges } from "./usePermissionChanges";
import { sheetSources, useSheetActions } from "./useSheetActions";

const NOTE_CLASS = "m-0 text-[12px] text-muted-foreground";

export function ExceptionSheet({
  rules,
  apps,
  servers,
  changes,
  onClose,
}: {
  rules: readonly PermissionRule[];
  apps: readonly App[];
  servers: readonly { name: string }[];
  changes: PermissionChanges;
  onClose(): void;
}) {
  const [source, setSource] = useState("builtin");
  const [action, setAction] = useState("");
  const [scope, setScope] = useState<PermissionScope>({});
  const [effect, setEffect] = useState<PermissionEffect>("ask");
  const [errors, setErrors] = useState<PermissionRuleErrors>({});
  const actions = useSheetActions(source);
  const label = actions.options.find((option) => option.value === action)?.label ?? action;
  const accountLabel = actions.accounts.find((account) => account.id === scope.account)?.label;

  const chooseSource = (value: string) => {
    setSource(value);
    setAction("");
    setScope({});
    setErrors({});
  };
  const chooseAction = (value: string) => {
    setAction(value);
    setScope({});
    setErrors({});
  };
  function submit(event: FormEvent) {
    event.preventDefault();
    const normal = normalSheetScope(scope);
    const found = sheetErrors(action, normal);
    setErrors(found);
    if (hasErrors(found)) return;
    changes.save([sheetChange(rules, action, effect, normal)], () => {
      toast.success(t("permissions.exception.added"));
      onClose();
    });
  }

  const actionStatus = actions.pending ? (
    <p className={NOTE_CLASS}>{t("permissions.sheet.loadingActions")}</p>
  ) : actions.error !== undefined ? (
    <p role="alert" className="m-0 text-[12px] text-destructive">
      {actions.error}
    </p>
  ) : undefined;
  return (
    <Dialog.Root open onOpenChange={(open) => !open && onClose()}>
      <Dialog.Portal>
        <Dialog.Backdrop className={BACKDROP_CLASS} />
        <Dialog.Popup className={dialogClass("w-[min(520px,calc(100vw-32px))]")} data-testid="exception-sheet">
          <Dialog.Title className={DIALOG_TITLE_CLASS}>{t("permissions.addAnException")}</Dialog.Title>
          <Dialog.Description className="m-0 mb-3 text-[13px] text-muted-foreground">
            {t("permissions.sheet.description")}
          </Dialog.Description>
          <form className="grid max-h-[70vh] gap-4 overflow-y-auto" onSubmit={submit} noValidate>
            <SearchPicker
              label={t("permissions.sheet.source")}
              searchLabel={t("permissions.sheet.sourceSearch")}
              options={sheetSources(apps, servers)}
              value={source}
              onChoose={chooseSource}
            />
            <SearchPicker
              key={source}
              label={t("permissions.sheet.action")}
              searchLabel={t("permissions.sheet.actionSearch")}
              options={actions.options}
              value={action}
              onChoose={chooseAction}
              status={actionStatus}
            />
            {errors.action && (
              <p role="alert" className="m-0 text-[12px] text-destructive">
                {errors.action}
              </p>
            )}
            {action !== "" && (
              <>
                <ScopeConditions
                  conditions={permissionConditions(action, scope)}
                  scope={scope}
                  accounts={actions.accounts}
                  errors={errors}
                  onChange={setScope}
                />
                <p className={NOTE_CLASS}>{scopeExplanation(action)}</p>
                <div className="flex items-center gap-3">
                  <span className="text-[13px] font-semibold">{t("permissions.sheet.then")}</span>
                  <EffectControl value={effect} label={label} disabled={changes.busy} onChoose={setEffect} />
                </div>
                <p className="m-0 text-[13px]" data-testid="exception-outcome">
                  {permissionOutcome({ effect, scope: normalSheetScope(scope) }, label, accountLabel)}
                </p>
                {overlappingBlock({ action, effect, scope: normalSheetScope(scope) }, rules) && (
                  <p role="status" className="m-0 text-[12px] text-destructive">
                    {t("permissions.exception.neverWins")}
                  </p>
                )}
              </>
            )}
            <div className="flex justify-end">
              <button type="submit" className={BUTTON_CLASS} disabled={changes.busy}>
                {changes.busy && <Spinner size={12} />} {t("permissions.addException")}
              </button>
            </div>
          </form>
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
