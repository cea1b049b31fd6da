import type { ReactNode } from "react";
import { t } from "@lumaro/localization";
import { SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import { AccountDialog, type AccountDialogProps } from "./AccountDialog";
import { SettingsRow } from "./SettingsRow";

export interface AccountFormRowProps {
  readonly title: string;
  readonly description: string;
  readonly testId?: string;
  readonly open: boolean;
  readonly onOpenChange: (open: boolean) => void;
  /** Clears the form, just before the dialog opens. */
  readonly onReset: () => void;
  readonly dialog: Omit<AccountDialogProps, "open" | "onClose" | "children">;
  readonly children: ReactNode;
}

/** A settings row whose "Change" button opens a fresh form in a dialog. */
export function AccountFormRow({
  title,
  description,
  testId,
  open,
  onOpenChange,
  onReset,
  dialog,
  children,
}: AccountFormRowProps) {
  return (
    <SettingsRow title={title} description={description} testId={testId}>
      <button
        type="button"
        className={SECONDARY_BUTTON_CLASS}
        onClick={() => {
          onReset();
          onOpenChange(true);
        }}
      >
        {t("web.account.change")}
      </button>
      <AccountDialog {...dialog} open={open} onClose={() => onOpenChange(false)}>
        {children}
      </AccountDialog>
    </SettingsRow>
  );
}
