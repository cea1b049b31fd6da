import { AlertDialog } from "@base-ui/react/alert-dialog";
import { Dialog } from "@base-ui/react/dialog";
import { useRef, type ReactNode } from "react";
import { BUTTON_CLASS } from "./classes";
import { FormActions } from "./FormActions";

/** The dimmed window behind a dialog; dialogs lie over the sidebar (z-20) and the toolbar (z-30). */
export const BACKDROP_CLASS = "fixed inset-0 z-40 bg-black/32";
/** A dialog box, centred unless `placement` puts it elsewhere (top and vertical shift). */
export function dialogClass(width = "w-[min(380px,calc(100vw-32px))]", placement = "top-1/2 -translate-y-1/2"): string {
  return `fixed left-1/2 z-40 -translate-x-1/2 rounded-panel border border-border bg-popover p-5 text-popover-foreground shadow-[0_16px_48px_rgb(0_0_0/0.2)] ${width} ${placement}`;
}
const DIALOG_CLASS = dialogClass();
/** The title of a dialog. */
export const TITLE_CLASS = "mx-0 mt-0 mb-2 text-[17px] font-semibold";
const TEXT_CLASS = "mx-0 mt-0 mb-2 text-[13px] leading-[1.45] text-muted-foreground";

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
export function InformationDialog({
  open,
  onClose,
  title,
  description,
  children,
  closeLabel,
  testId,
}: InformationDialogProps) {
  const close = useRef<HTMLButtonElement>(null);
  return (
    <Dialog.Root open={open} onOpenChange={(next) => !next && onClose()}>
      <Dialog.Portal>
        <Dialog.Backdrop className={BACKDROP_CLASS} />
        <Dialog.Popup className={DIALOG_CLASS} initialFocus={close} data-testid={testId}>
          <Dialog.Title className={TITLE_CLASS}>{title}</Dialog.Title>
          {description !== undefined && <Dialog.Description className={TEXT_CLASS}>{description}</Dialog.Description>}
          {children}
          <div className="mt-4 flex justify-end gap-2">
            <Dialog.Close ref={close} className={BUTTON_CLASS}>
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
        <AlertDialog.Backdrop className={BACKDROP_CLASS} />
        <AlertDialog.Popup className={DIALOG_CLASS} data-testid={testId}>
          <AlertDialog.Title className={TITLE_CLASS}>{title}</AlertDialog.Title>
          {detail !== undefined && <AlertDialog.Description className={TEXT_CLASS}>{detail}</AlertDialog.Description>}
          <FormActions
            cancelLabel={cancelLabel}
            onCancel={onCancel}
            submitLabel={confirmLabel}
            onSubmit={onConfirm}
            submitDisabled={confirmDisabled}
          />
        </AlertDialog.Popup>
      </AlertDialog.Portal>
    </AlertDialog.Root>
  );
}
