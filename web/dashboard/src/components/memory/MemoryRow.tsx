import { Trash2 } from "lucide-react";
import type { Memory } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { ICON_BUTTON_CLASS } from "@lumaro/ui";
import { ClientLink } from "../../application/use-navigation";
import { formatRelativeTime } from "../../lib/chat/time-texts";
import { originLine, type ChatDirectory } from "../../lib/memory/origin";

export const memoryHref = (id: string) => `/config/memory?memory=${encodeURIComponent(id)}`;

/** One memory: a link to its detail with its summary and origin, and a delete button that asks first. */
export function MemoryRow({
  memory,
  chats,
  onDelete,
}: {
  memory: Memory;
  chats: ChatDirectory;
  onDelete(memory: Memory): void;
}) {
  return (
    <li className="flex items-start gap-2 border-b border-border py-2.5" data-testid="memory-row">
      <ClientLink href={memoryHref(memory.id)} className="grid min-w-0 flex-1 gap-0.5 text-inherit no-underline">
        <span className="truncate text-[14px] font-medium">{memory.title}</span>
        {memory.summary !== "" && <span className="truncate text-[13px] text-muted-foreground">{memory.summary}</span>}
        <span className="text-[12px] text-muted-foreground">
          {originLine(memory, chats, formatRelativeTime(memory.created_at))}
        </span>
      </ClientLink>
      <button
        type="button"
        className={ICON_BUTTON_CLASS}
        aria-label={t("memories.delete")}
        onClick={() => onDelete(memory)}
      >
        <Trash2 size={15} aria-hidden />
      </button>
    </li>
  );
}
