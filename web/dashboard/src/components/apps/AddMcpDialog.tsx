/** The dialog that adds a custom connection. */
import { Dialog } from "@base-ui/react/dialog";
import { t } from "@lumaro/localization";
import { BACKDROP_CLASS, DIALOG_TITLE_CLASS, dialogClass } from "@lumaro/ui";
import { McpForm } from "./McpForm";

export function AddMcpDialog({
  agent,
  onClose,
  onSaved,
}: {
  agent: string;
  onClose(): void;
  onSaved(name: string): void;
}) {
  return (
    <Dialog.Root open onOpenChange={(open) => !open && onClose()}>
      <Dialog.Portal>
        <Dialog.Backdrop className={BACKDROP_CLASS} />
        <Dialog.Popup className={dialogClass("w-[min(480px,calc(100vw-32px))]")} data-testid="add-mcp">
          <Dialog.Title className={DIALOG_TITLE_CLASS}>{t("apps.add.mcpTitle")}</Dialog.Title>
          <McpForm
            agent={agent}
            onSaved={(name) => {
              onClose();
              onSaved(name);
            }}
          />
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
