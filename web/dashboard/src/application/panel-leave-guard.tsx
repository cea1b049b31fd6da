import { t } from "@lumaro/localization";
import { ConfirmDialog } from "@lumaro/ui";
import { useCallback, useState, type ReactNode } from "react";
import type { FileSaveStatus } from "../hooks/useToolState";

const LEAVE_DETAIL: Readonly<Record<FileSaveStatus, Parameters<typeof t>[0]>> = {
  saving: "sidePanel.leaveSaving",
  unsaved: "sidePanel.leaveUnsaved",
  saved: "sidePanel.leaveSaved",
};

export interface PanelLeaveGuard {
  /** What the content in the panel reports of its changes. */
  setFileSaveStatus(status: FileSaveStatus): void;
  /** Runs `leave` at once, or after the user agrees when the content holds changes. */
  guard(leave: () => void): void;
  /** Whether the panel's layout must stay as it is: changes held, or the question asked. */
  readonly holding: boolean;
  /** The question, rendered while it is asked. */
  readonly dialog: ReactNode;
}

/**
 * Asks before the panel's content goes while it reports changes that are not
 * saved yet; the question follows the save status while it is up, and Leave
 * waits for a running save to finish.
 */
export function usePanelLeaveGuard(): PanelLeaveGuard {
  const [status, setFileSaveStatus] = useState<FileSaveStatus>("saved");
  const [leaving, setLeaving] = useState<(() => void) | null>(null);
  const held = status !== "saved";
  const guard = useCallback(
    (leave: () => void) => {
      if (held) setLeaving(() => leave);
      else leave();
    },
    [held],
  );
  const dialog =
    leaving === null ? null : (
      <ConfirmDialog
        open
        title={t("sidePanel.leaveTitle")}
        detail={t(LEAVE_DETAIL[status])}
        cancelLabel={t("sidePanel.keepOpen")}
        confirmLabel={t("sidePanel.leave")}
        confirmDisabled={status === "saving"}
        onConfirm={() => {
          setLeaving(null);
          leaving();
        }}
        onCancel={() => setLeaving(null)}
        testId="side-panel-leave"
      />
    );
  return { setFileSaveStatus, guard, holding: held || leaving !== null, dialog };
}
