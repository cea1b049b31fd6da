import { Dialog } from "@base-ui/react/dialog";
import { X } from "lucide-react";
import type { Job } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { BACKDROP_CLASS, DIALOG_TITLE_CLASS, ICON_BUTTON_CLASS } from "@lumaro/ui";
import { ReminderForm } from "./ReminderForm";
import { TaskForm, type TaskTemplate } from "./TaskForm";

/** What the drawer edits: a new or existing reminder or task, a task maybe from a template. */
export type ScheduleDraft =
  | { readonly kind: "reminder"; readonly job: Job | null }
  | { readonly kind: "task"; readonly job: Job | null; readonly template?: TaskTemplate };

function title(draft: ScheduleDraft): string {
  if (draft.kind === "reminder") return t(draft.job === null ? "scheduled.reminder.new" : "scheduled.reminder.edit");
  return t(draft.job === null ? "scheduled.task.new" : "tasks.edit");
}

/** The drawer from the right with the draft's form. */
export function ScheduleDrawer({
  draft,
  agentName,
  onClose,
}: {
  draft: ScheduleDraft | null;
  agentName: string;
  onClose(): void;
}) {
  return (
    <Dialog.Root open={draft !== null} onOpenChange={(open) => !open && onClose()}>
      <Dialog.Portal>
        <Dialog.Backdrop className={BACKDROP_CLASS} />
        <Dialog.Popup
          className="fixed top-0 right-0 bottom-0 z-40 w-[min(440px,100vw)] overflow-y-auto border-l border-border bg-popover p-5 text-popover-foreground shadow-[0_16px_48px_rgb(0_0_0/0.2)]"
          data-testid="schedule-drawer"
        >
          {draft !== null && (
            <>
              <div className="flex items-start justify-between gap-2">
                <Dialog.Title className={DIALOG_TITLE_CLASS}>{title(draft)}</Dialog.Title>
                <Dialog.Close className={ICON_BUTTON_CLASS} aria-label={t("scheduled.close")}>
                  <X size={16} aria-hidden />
                </Dialog.Close>
              </div>
              <Dialog.Description className="mt-0 mb-4 text-[13px] text-muted-foreground">
                {t(draft.kind === "reminder" ? "scheduled.reminder.description" : "scheduled.task.description", {
                  name: agentName,
                })}
              </Dialog.Description>
              {draft.kind === "reminder" ? (
                <ReminderForm job={draft.job} onDone={onClose} onCancel={onClose} />
              ) : (
                <TaskForm
                  job={draft.job}
                  template={draft.template ?? null}
                  agentName={agentName}
                  onDone={onClose}
                  onCancel={onClose}
                />
              )}
            </>
          )}
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
