import { Dialog } from "@base-ui/react/dialog";
import { useState } from "react";
import type { SideChat } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { BACKDROP_CLASS, DIALOG_TITLE_CLASS, dialogClass, FormActions } from "@lumaro/ui";
import { renamedTitle, SIDE_CHAT_TITLE_MAX } from "../../lib/side-chats/titles";
import { ChatActionsMenu } from "./ChatActionsMenu";
import { useArchiveWithUndo, useRenameSideChat } from "./useSideChats";

function RenameDialog({ chat, open, onClose }: { chat: SideChat; open: boolean; onClose(): void }) {
  const rename = useRenameSideChat();
  const [entry, setEntry] = useState(chat.title ?? "");
  const save = () => {
    const title = renamedTitle(chat.title, entry);
    if (title === null) return onClose();
    rename.mutate({ chat, title }, { onSuccess: onClose });
  };
  return (
    <Dialog.Root
      open={open}
      onOpenChange={(next) => {
        if (next) return;
        rename.reset();
        onClose();
      }}
    >
      <Dialog.Portal>
        <Dialog.Backdrop className={BACKDROP_CLASS} />
        <Dialog.Popup className={dialogClass()} data-testid="side-chat-rename-dialog">
          <Dialog.Title className={DIALOG_TITLE_CLASS}>{t("sidePanel.renameTitle")}</Dialog.Title>
          <form
            onSubmit={(event) => {
              event.preventDefault();
              save();
            }}
          >
            <label className="grid gap-1.5 text-[13px]">
              {t("sidePanel.chatName")}
              <input
                className="rounded-lg border border-input bg-background px-2.5 py-1.5 text-[14px]"
                value={entry}
                maxLength={SIDE_CHAT_TITLE_MAX}
                onChange={(event) => setEntry(event.currentTarget.value)}
              />
            </label>
            {rename.isError && (
              <p className="mt-2 mb-0 text-[13px] text-destructive" role="alert">
                {t("sidePanel.renameFailed")}
              </p>
            )}
            <FormActions
              cancelLabel={t("common.cancel")}
              submitLabel={t("sidePanel.save")}
              submitDisabled={rename.isPending}
            />
          </form>
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

/** The menu in an open side chat's header: rename it, or archive it with the chance to undo. */
export function SideChatMenu({ chat }: { chat: SideChat }) {
  const archive = useArchiveWithUndo();
  const [renaming, setRenaming] = useState(false);
  return (
    <>
      <ChatActionsMenu
        label={t("sidePanel.more")}
        testId="side-chat-header-menu"
        renameLabel={t("sidePanel.rename")}
        onRename={() => setRenaming(true)}
        archiveLabel={t("sidePanel.archive")}
        onArchive={chat.archived_at === null ? () => archive(chat) : undefined}
      />
      {renaming && <RenameDialog chat={chat} open onClose={() => setRenaming(false)} />}
    </>
  );
}
