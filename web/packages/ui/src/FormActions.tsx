import { Dialog } from "@base-ui/react/dialog";
import type { ReactNode } from "react";
import { BUTTON_CLASS, SECONDARY_BUTTON_CLASS } from "./classes";
import { Spinner } from "./Spinner";

export interface FormActionsProps {
  readonly cancelLabel: ReactNode;
  readonly submitLabel: ReactNode;
  /** Without it, Cancel closes the dialog the buttons are in. */
  onCancel?(): void;
  /** Without it, the action submits the form the buttons are in. */
  onSubmit?(): void;
  readonly submitDisabled?: boolean;
  /** Disables both buttons and shows a spinner in the action. */
  readonly busy?: boolean;
  /** The action deletes or ends something. */
  readonly destructive?: boolean;
  /** The space above the buttons; a dialog's by default. */
  readonly className?: string;
}

const DESTRUCTIVE_BUTTON_CLASS = BUTTON_CLASS.replace("bg-primary", "bg-destructive").replace(
  "text-primary-foreground",
  "text-white",
);

/** Cancel and the form's action, at the end of a form or dialog. */
export function FormActions({
  cancelLabel,
  submitLabel,
  onCancel,
  onSubmit,
  submitDisabled = false,
  busy = false,
  destructive = false,
  className = "mt-4",
}: FormActionsProps) {
  return (
    <div className={`flex justify-end gap-2 ${className}`}>
      {onCancel ? (
        <button type="button" className={SECONDARY_BUTTON_CLASS} disabled={busy} onClick={onCancel}>
          {cancelLabel}
        </button>
      ) : (
        <Dialog.Close className={SECONDARY_BUTTON_CLASS} disabled={busy}>
          {cancelLabel}
        </Dialog.Close>
      )}
      <button
        type={onSubmit ? "button" : "submit"}
        className={`${destructive ? DESTRUCTIVE_BUTTON_CLASS : BUTTON_CLASS} inline-flex items-center gap-1.5`}
        disabled={busy || submitDisabled}
        onClick={onSubmit}
      >
        {busy && <Spinner size={14} />}
        {submitLabel}
      </button>
    </div>
  );
}
