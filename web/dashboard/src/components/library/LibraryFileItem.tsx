import { Menu } from "@base-ui/react/menu";
import { MoreHorizontal } from "lucide-react";
import { useState } from "react";
import type { AgentFile } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { ICON_BUTTON_CLASS, MENU_ITEM_CLASS, POPUP_CLASS } from "@lumaro/ui";
import { useSidePanel } from "../../application/SidePanelWorkspace";
import { displayName, fileKind, formatFileSize, previewKind } from "../../lib/files/file-kinds";
import { FileIcon } from "../files/FileIcon";
import { FileThumbnail, hasThumbnail } from "../files/FileThumbnail";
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
  const kind = previewKind(file);
  const card = layout === "grid";
  return (
    <li
      className={`overflow-hidden rounded-xl border border-border bg-card ${card ? "flex flex-col" : ""} ${outline}`}
      data-testid="library-file"
    >
      {card && hasThumbnail(kind) && <FileThumbnail file={file} kind={kind} />}
      <div className={`flex items-center gap-2 ${card ? "p-3" : "px-3 py-2"}`}>
        <FileIcon file={file} size={card ? 22 : 18} />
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
      </div>
    </li>
  );
}
