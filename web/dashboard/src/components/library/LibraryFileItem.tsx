import { Menu } from "@base-ui/react/menu";
import { MoreHorizontal } from "lucide-react";
import { useState } from "react";
import type { AgentFile } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { ICON_BUTTON_CLASS, MENU_ITEM_CLASS, POPUP_CLASS } from "@lumaro/ui";
import { useSidePanel } from "../../application/SidePanelWorkspace";
import { displayName, fileKind, formatFileSize } from "../../lib/files/file-kinds";
import { FileIcon } from "../files/FileIcon";
import { DeleteDialog, RenameDialog } from "./FileDialogs";

function FileMenu({ file }: { file: AgentFile }) {
  const [dialog, setDialog] = useState<"rename" | "delete" | null>(null);
  const name = displayName(file);
  return (
    <>
      <Menu.Root>
        <Menu.Trigger className={ICON_BUTTON_CLASS} aria-label={t("library.more", { name })}>
          <MoreHorizontal size={16} aria-hidden="true" />
        </Menu.Trigger>
        <Menu.Portal>
          <Menu.Positioner side="bottom" align="end" sideOffset={4}>
            <Menu.Popup className={`min-w-[160px] ${POPUP_CLASS}`}>
              <Menu.Item className={MENU_ITEM_CLASS} onClick={() => setDialog("rename")}>
                {t("library.rename")}
              </Menu.Item>
              <Menu.Item className={`${MENU_ITEM_CLASS} text-destructive`} onClick={() => setDialog("delete")}>
                {t("library.delete")}
              </Menu.Item>
            </Menu.Popup>
          </Menu.Positioner>
        </Menu.Portal>
      </Menu.Root>
      {dialog === "rename" && <RenameDialog file={file} onClose={() => setDialog(null)} />}
      {dialog === "delete" && <DeleteDialog file={file} onClose={() => setDialog(null)} />}
    </>
  );
}

/** One file of the Library, as a card (grid) or a row (list); opening it shows it in the side panel. */
export function LibraryFileItem({ file, layout }: { file: AgentFile; layout: "grid" | "list" }) {
  const panel = useSidePanel();
  const name = displayName(file);
  const open = () => panel.showItem({ kind: "file", id: file.id, title: name, file });
  const outline = panel.item?.kind === "file" && panel.item.id === file.id ? "outline-2 outline-ring" : "";
  return (
    <li
      className={`flex items-center gap-2 rounded-xl border border-border bg-card ${layout === "grid" ? "p-3" : "px-3 py-2"} ${outline}`}
      data-testid="library-file"
    >
      <FileIcon file={file} size={layout === "grid" ? 22 : 18} />
      <button
        type="button"
        className="min-w-0 flex-1 cursor-pointer border-0 bg-transparent p-0 text-left text-inherit"
        aria-label={t("library.open", { name })}
        onClick={open}
      >
        <span className="block truncate text-[13px] font-medium">{name}</span>
        <span className="block text-[12px] text-muted-foreground">
          {t("viewer.kindAndSize", { kind: fileKind(file), size: formatFileSize(file.size) })}
        </span>
      </button>
      <FileMenu file={file} />
    </li>
  );
}
