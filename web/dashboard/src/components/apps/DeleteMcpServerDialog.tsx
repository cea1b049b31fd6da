import { t } from "@lumaro/localization";
import { ConfirmDialog } from "@lumaro/ui";
import type { McpServerChanges } from "./useMcpServerChanges";

/** Asks before deleting a custom connection; `onConfirm` starts the deletion with the caller's follow-up. */
export function DeleteMcpServerDialog({ changes, onConfirm }: { changes: McpServerChanges; onConfirm(): void }) {
  const { name, remove } = changes;
  return (
    <ConfirmDialog
      open={changes.confirming}
      title={t("apps.deleteConfirm", { name })}
      detail={t("apps.mcp.deleteDetail")}
      cancelLabel={t("common.cancel")}
      confirmLabel={remove.isPending ? t("apps.deleting") : t("apps.delete")}
      confirmDisabled={remove.isPending}
      onConfirm={onConfirm}
      onCancel={() => changes.setConfirming(false)}
    />
  );
}
