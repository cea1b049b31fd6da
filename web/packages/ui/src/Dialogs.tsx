import { AlertDialog } from "@base-ui/react/alert-dialog";
import { Dialog } from "@base-ui/react/dialog";
import { useRef, type ReactNode } from "react";

export interface InformationDialogProps {
  readonly open: boolean;
  onClose(): void;
  readonly title: ReactNode;
  readonly description?: ReactNode;
  readonly children?: ReactNode;
  /** The label of the one button, which has the initial focus. */
  readonly closeLabel: string;
  readonly testId?: string;
}

/** A modal dialog with one closing button that takes the focus when it opens. */
export function InformationDialog({ open, onClose, title, description, children, closeLabel, testId }: InformationDialogProps) {
  const close = useRef<HTMLButtonElement>(null);
  return (
    <Dialog.Root open={open} onOpenChange={(next) => !next && onClose()}>
      <Dialog.Portal>
        <Dialog.Backdrop className="ui-dialog__backdrop" />
        <Dialog.Popup className="ui-dialog" initialFocus={close} data-testid={testId}>
          <Dialog.Title className="ui-dialog__title">{title}</Dialog.Title>
          {description !== undefined && <Dialog.Description className="ui-dialog__text">{description}</Dialog.Description>}
          {children}
          <div className="ui-dialog__actions">
            <Dialog.Close ref={close} className="ui-button">
              {closeLabel}
            </Dialog.Close>
          </div>
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

export interface ConfirmDialogProps {
  readonly open: boolean;
  readonly title: ReactNode;
  readonly detail?: ReactNode;
  readonly cancelLabel: string;
  readonly confirmLabel: string;
  readonly confirmDisabled?: boolean;
  onConfirm(): void;
  onCancel(): void;
  readonly testId?: string;
}

/** Asks before something that matters; closing it any other way cancels. */
export function ConfirmDialog({
  open,
  title,
  detail,
  cancelLabel,
  confirmLabel,
  confirmDisabled = false,
  onConfirm,
  onCancel,
  testId,
}: ConfirmDialogProps) {
  return (
    <AlertDialog.Root open={open} onOpenChange={(next) => !next && onCancel()}>
      <AlertDialog.Portal>
        <AlertDialog.Backdrop className="ui-dialog__backdrop" />
        <AlertDialog.Popup className="ui-dialog" data-testid={testId}>
          <AlertDialog.Title className="ui-dialog__title">{title}</AlertDialog.Title>
          {detail !== undefined && <AlertDialog.Description className="ui-dialog__text">{detail}</AlertDialog.Description>}
          <div className="ui-dialog__actions">
            <AlertDialog.Close className="ui-button ui-button--secondary">{cancelLabel}</AlertDialog.Close>
            <button type="button" className="ui-button" disabled={confirmDisabled} onClick={onConfirm}>
              {confirmLabel}
            </button>
          </div>
        </AlertDialog.Popup>
      </AlertDialog.Portal>
    </AlertDialog.Root>
  );
}
