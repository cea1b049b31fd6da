import type { Memory } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { ConfirmDialog } from "@lumaro/ui";
import { useForgetMemory } from "./useMemories";

/** Asks before forgetting a memory (a project with everything in it); closes after success or failure. */
export function DeleteMemoryDialog({
  memory,
  onClose,
  onForgotten,
}: {
  memory: Memory | null;
  onClose(): void;
  onForgotten?(): void;
}) {
  const forget = useForgetMemory(onForgotten);
  const project = memory?.kind === "project";
  return (
    <ConfirmDialog
      open={memory !== null}
      title={t(project ? "memories.delete.projectTitle" : "memories.delete.title")}
      detail={t(project ? "memories.delete.projectDetail" : "memories.delete.detail", { title: memory?.title ?? "" })}
      cancelLabel={t("memories.cancel")}
      confirmLabel={forget.isPending ? t("memories.deleting") : t("memories.delete")}
      confirmDisabled={forget.isPending}
      onCancel={() => {
        if (!forget.isPending) onClose();
      }}
      onConfirm={() => {
        if (memory !== null) forget.mutate(memory, { onSettled: onClose });
      }}
      testId="memory-delete-dialog"
    />
  );
}
