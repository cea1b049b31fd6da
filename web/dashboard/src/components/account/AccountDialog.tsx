import { Dialog } from "@base-ui/react/dialog";
import type { ComponentProps, FormEvent, ReactNode } from "react";
import { t } from "@lumaro/localization";
import { BACKDROP_CLASS, DIALOG_TITLE_CLASS, dialogClass, FormActions } from "@lumaro/ui";

export interface AccountDialogProps {
  readonly open: boolean;
  onClose(): void;
  readonly title: string;
  readonly description?: string;
  readonly children?: ReactNode;
  /** A failure shown as an alert above the buttons. */
  readonly error?: string | null;
  readonly cancelLabel?: string;
  readonly submitLabel: string;
  readonly destructive?: boolean;
  /** While busy the dialog cannot be closed and its buttons are disabled. */
  readonly busy: boolean;
  readonly disabled?: boolean;
  onSubmit(): void;
  readonly testId: string;
}

/** A dialog of the Account page: a title, what it does, its fields, and Cancel with the action. */
export function AccountDialog(props: AccountDialogProps) {
  const { open, onClose, busy, disabled = false, error } = props;
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!busy && !disabled) props.onSubmit();
  };
  return (
    <Dialog.Root open={open} onOpenChange={(next) => !next && !busy && onClose()}>
      <Dialog.Portal>
        <Dialog.Backdrop className={BACKDROP_CLASS} />
        <Dialog.Popup className={dialogClass()} data-testid={props.testId}>
          <form onSubmit={submit} noValidate>
            <Dialog.Title className={DIALOG_TITLE_CLASS}>{props.title}</Dialog.Title>
            {props.description !== undefined && (
              <Dialog.Description className="mx-0 mt-0 mb-3 text-[13px] text-muted-foreground">
                {props.description}
              </Dialog.Description>
            )}
            {props.children}
            {error != null && error !== "" && (
              <p role="alert" className="mt-2 mb-0 text-[13px] text-destructive">
                {error}
              </p>
            )}
            <FormActions
              cancelLabel={props.cancelLabel ?? t("common.cancel")}
              onCancel={onClose}
              submitLabel={props.submitLabel}
              submitDisabled={disabled}
              busy={busy}
              destructive={props.destructive}
            />
          </form>
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

/** A labelled text field of an account dialog. */
export function Field({ label, ...input }: { readonly label: string } & ComponentProps<"input">) {
  return (
    <label className="grid gap-1 text-[13px]">
      {label}
      <input className={FIELD_CLASS} {...input} />
    </label>
  );
}

const FIELD_CLASS =
  "w-full rounded-lg border border-border bg-transparent px-2.5 py-1.5 text-[13px] outline-none aria-invalid:border-destructive";
