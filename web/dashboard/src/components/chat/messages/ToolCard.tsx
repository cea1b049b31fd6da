import type { Attachment } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { useSidePanel } from "../../../application/SidePanelWorkspace";
import { ToolPreview } from "../../tools/ToolPreview";

/** A tool the agent built: its still preview above its name, which opens it in the side panel. */
export function ToolCard({ attachment }: { attachment: Attachment }) {
  const panel = useSidePanel();
  const name = attachment.title ?? attachment.filename;
  const open = panel.item?.kind === "file" && panel.item.id === attachment.id;
  return (
    <div
      className={`grid w-72 overflow-hidden rounded-xl border bg-card ${open ? "border-primary ring-2 ring-primary" : "border-border"}`}
      data-testid="tool-card"
      data-open={open}
    >
      <div className="aspect-[16/10] border-b border-border">
        <ToolPreview file={attachment} />
      </div>
      <button
        type="button"
        className="cursor-pointer truncate border-0 bg-transparent px-3 py-2 text-left text-[13px] font-medium hover:bg-accent"
        aria-label={t("chat.file.open", { name })}
        onClick={() => panel.showItem({ kind: "file", id: attachment.id, title: name, file: attachment })}
      >
        {name}
      </button>
    </div>
  );
}
