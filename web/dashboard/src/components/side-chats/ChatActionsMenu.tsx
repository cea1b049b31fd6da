import { Menu } from "@base-ui/react/menu";
import { Archive, MoreHorizontal, Pencil } from "lucide-react";
import { ICON_BUTTON_CLASS, MENU_ITEM_CLASS, POPUP_CLASS } from "@lumaro/ui";

export interface ChatActionsMenuProps {
  readonly label: string;
  readonly triggerClass?: string;
  readonly testId: string;
  readonly renameLabel: string;
  onRename(): void;
  readonly archiveLabel: string;
  /** Absent when the chat cannot be archived (it already is). */
  onArchive?(): void;
}

/** A side chat's "more" menu: rename it, or archive it. */
export function ChatActionsMenu({
  label,
  triggerClass = "",
  testId,
  renameLabel,
  onRename,
  archiveLabel,
  onArchive,
}: ChatActionsMenuProps) {
  return (
    <Menu.Root>
      <Menu.Trigger className={`${ICON_BUTTON_CLASS} ${triggerClass}`} aria-label={label} data-testid={testId}>
        <MoreHorizontal size={15} aria-hidden="true" />
      </Menu.Trigger>
      <Menu.Portal>
        <Menu.Positioner side="bottom" align="end" sideOffset={4}>
          <Menu.Popup className={`z-30 min-w-[160px] ${POPUP_CLASS}`}>
            <Menu.Item className={MENU_ITEM_CLASS} onClick={onRename}>
              <Pencil size={14} aria-hidden="true" />
              {renameLabel}
            </Menu.Item>
            {onArchive && (
              <Menu.Item className={MENU_ITEM_CLASS} onClick={onArchive}>
                <Archive size={14} aria-hidden="true" />
                {archiveLabel}
              </Menu.Item>
            )}
          </Menu.Popup>
        </Menu.Positioner>
      </Menu.Portal>
    </Menu.Root>
  );
}
