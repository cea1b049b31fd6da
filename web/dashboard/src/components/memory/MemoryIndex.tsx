import { ChevronDown, ChevronRight } from "lucide-react";
import { useState } from "react";
import type { Memory } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { SECONDARY_BUTTON_CLASS, StatePlaceholder } from "@lumaro/ui";
import type { ChatDirectory } from "../../lib/memory/origin";
import { DeleteMemoryDialog } from "./DeleteMemoryDialog";
import { MemoryRow } from "./MemoryRow";
import { MemorySettings } from "./MemorySettings";
import { useAllMemories, useForgetMemory, useWholeList } from "./useMemories";

export const MEMORY_CATEGORIES = ["you", "topic", "area", "person", "project"] as const;
const RECENT_MS = 7 * 24 * 3_600_000;

function Skeleton({ rows }: { rows: number }) {
  return (
    <ul className="m-0 grid list-none gap-2 p-0" aria-busy data-testid="memories-loading">
      {Array.from({ length: rows }, (_, row) => (
        <li key={row} className="h-12 animate-pulse rounded-lg bg-muted" />
      ))}
    </ul>
  );
}

/** A project as a group that shows the project and its memories while expanded. */
function ProjectGroup(props: { project: Memory; chats: ChatDirectory; onDelete(memory: Memory): void }) {
  const { project, chats, onDelete } = props;
  const [open, setOpen] = useState(false);
  const members = useAllMemories({ project_id: project.id }, open);
  useWholeList(members);
  let body = null;
  if (open && members.data === undefined && members.isError)
    body = (
      <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={() => void members.refetch()}>
        {t("memories.projectFailed")}
      </button>
    );
  else if (open && members.data === undefined) body = <p className="m-0 text-[12px]">{t("memories.loading")}</p>;
  else if (open)
    body = (
      <ul className="m-0 list-none pl-4">
        {members.data!.map((memory) => (
          <MemoryRow key={memory.id} memory={memory} chats={chats} onDelete={onDelete} />
        ))}
      </ul>
    );
  return (
    <li data-testid="memory-project">
      <button
        type="button"
        className="flex cursor-pointer items-center gap-1 border-0 bg-transparent p-0 py-2 text-[14px] font-medium"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        {open ? <ChevronDown size={14} aria-hidden /> : <ChevronRight size={14} aria-hidden />}
        {project.title}
      </button>
      {open && (
        <ul className="m-0 list-none p-0">
          <MemoryRow memory={project} chats={chats} onDelete={onDelete} />
        </ul>
      )}
      {body}
    </li>
  );
}

/** Everything the agent remembers, by category, with what it learned lately and the settings. */
export function MemoryIndex({ agentName, chats }: { agentName: string; chats: ChatDirectory }) {
  const [mounted] = useState(() => Date.now());
  const [deleting, setDeleting] = useState<Memory | null>(null);
  const forget = useForgetMemory();
  const roots = useAllMemories({ roots_only: true });
  useWholeList(roots);
  const all = roots.data ?? [];
  const recent = all
    .filter((memory) => Date.parse(memory.created_at) >= mounted - RECENT_MS)
    .sort((a, b) => (a.created_at < b.created_at ? 1 : -1));

  let list;
  if (roots.data === undefined && roots.isError)
    list = (
      <StatePlaceholder
        title={t("memories.loadFailed")}
        detail={t("memories.loadFailedDetail")}
        actionLabel={t("memories.retry")}
        onAction={() => void roots.refetch()}
        alert
      />
    );
  else if (roots.data === undefined) list = <Skeleton rows={3} />;
  else if (all.length === 0)
    list = <StatePlaceholder title={t("memories.empty")} detail={t("memories.emptyDetail", { name: agentName })} />;
  else
    list = MEMORY_CATEGORIES.map((kind) => {
      const members = all.filter((memory) => memory.kind === kind);
      if (members.length === 0) return null;
      return (
        <section key={kind} data-testid={`memories-${kind}`}>
          <h2 className="m-0 text-[13px] font-semibold text-muted-foreground">
            {t(`memories.category.${kind}`)} <span>{members.length}</span>
          </h2>
          <ul className="m-0 list-none p-0">
            {members.map((memory) =>
              kind === "project" ? (
                <ProjectGroup key={memory.id} project={memory} chats={chats} onDelete={setDeleting} />
              ) : (
                <MemoryRow key={memory.id} memory={memory} chats={chats} onDelete={setDeleting} />
              ),
            )}
          </ul>
        </section>
      );
    });

  return (
    <>
      <header>
        <h1 className="m-0 text-[22px] font-semibold">{t("memories.title", { name: agentName })}</h1>
        <p className="m-0 text-[13px] text-muted-foreground">{t("memories.description")}</p>
      </header>
      {recent.length > 0 && (
        <section data-testid="memories-recent">
          <h2 className="m-0 text-[13px] font-semibold text-muted-foreground">
            {t("memories.recent")} <span>{recent.length}</span>
          </h2>
          <ul className="m-0 list-none p-0">
            {recent.map((memory) => (
              <li key={memory.id} className="flex items-center justify-between gap-2 py-1.5 text-[13px]">
                <span className="truncate">{memory.title}</span>
                <button
                  type="button"
                  className={SECONDARY_BUTTON_CLASS}
                  disabled={forget.isPending}
                  onClick={() => forget.mutate(memory)}
                >
                  {t("memories.forget")}
                </button>
              </li>
            ))}
          </ul>
        </section>
      )}
      <MemorySettings agentName={agentName} />
      {list}
      <DeleteMemoryDialog memory={deleting} onClose={() => setDeleting(null)} />
    </>
  );
}
