import { ArrowLeft } from "lucide-react";
import { useState } from "react";
import type { Memory } from "@lumaro/client";
import { localization, t } from "@lumaro/localization";
import { SECONDARY_BUTTON_CLASS, StatePlaceholder } from "@lumaro/ui";
import { ClientLink, useRouter } from "../../application/use-navigation";
import { failureStatus } from "../../lib/memory/status";
import { detailOrigin, sourceGroups, type ChatDirectory } from "../../lib/memory/origin";
import { FormattedText } from "../chat/FormattedText";
import { DeleteMemoryDialog } from "./DeleteMemoryDialog";
import { MemoryRow } from "./MemoryRow";
import { useAllMemories, useMemory, useWholeList } from "./useMemories";

const SECTION_TITLE = "m-0 text-[13px] font-semibold text-muted-foreground";

function ProjectMembers({
  project,
  chats,
  onDelete,
}: {
  project: Memory;
  chats: ChatDirectory;
  onDelete(memory: Memory): void;
}) {
  const members = useAllMemories({ project_id: project.id });
  useWholeList(members);
  if (!members.data || members.data.length === 0) return null;
  return (
    <section>
      <h2 className={SECTION_TITLE}>{t("memories.detail.inProject")}</h2>
      <ul className="m-0 list-none p-0">
        {members.data.map((memory) => (
          <MemoryRow key={memory.id} memory={memory} chats={chats} onDelete={onDelete} />
        ))}
      </ul>
    </section>
  );
}

/** One memory: what it says, where it came from, and its project's memories. */
export function MemoryDetail({ id, agentName, chats }: { id: string; agentName: string; chats: ChatDirectory }) {
  const navigation = useRouter();
  const query = useMemory(id);
  const [deleting, setDeleting] = useState<Memory | null>(null);
  const memory = query.data;
  let body;
  if (memory === undefined && failureStatus(query.error) === 404)
    body = (
      <StatePlaceholder
        title={t("memories.detail.gone")}
        detail={t("memories.detail.goneDetail", { name: agentName })}
      />
    );
  else if (memory === undefined && query.isError)
    body = (
      <StatePlaceholder
        title={t("memories.detail.loadFailed")}
        detail={t("memories.loadFailedDetail")}
        actionLabel={t("memories.retry")}
        onAction={() => void query.refetch()}
        alert
      />
    );
  else if (memory === undefined) body = <div className="h-32 animate-pulse rounded-lg bg-muted" aria-busy />;
  else {
    const sources = sourceGroups(memory, chats);
    body = (
      <article className="grid gap-4" data-testid="memory-detail">
        <header className="flex items-start justify-between gap-3">
          <h1 className="m-0 text-[22px] font-semibold">{memory.title}</h1>
          <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={() => setDeleting(memory)}>
            {t("memories.delete")}
          </button>
        </header>
        <section>
          <h2 className={SECTION_TITLE}>{t("memories.detail.lastUpdated")}</h2>
          <p className="m-0 text-[13px]">
            {t("memories.detail.updatedLine", {
              date: localization.formatDate(memory.updated_at, { dateStyle: "medium" }),
              origin: detailOrigin(memory, agentName),
            })}
          </p>
        </section>
        {memory.summary !== "" && (
          <section>
            <h2 className={SECTION_TITLE}>{t("memories.detail.summary")}</h2>
            <p className="m-0 text-[14px]" data-testid="memory-summary">
              {memory.summary}
            </p>
          </section>
        )}
        {memory.details !== "" && memory.details !== memory.summary && (
          <section>
            <h2 className={SECTION_TITLE}>{t("memories.detail.details")}</h2>
            <div className="text-[14px]" data-testid="memory-details">
              <FormattedText text={memory.details} />
            </div>
          </section>
        )}
        {memory.kind === "project" && <ProjectMembers project={memory} chats={chats} onDelete={setDeleting} />}
        {sources.length > 0 && (
          <section>
            <h2 className={SECTION_TITLE}>{t("memories.detail.learnedFrom")}</h2>
            <ul className="m-0 list-none p-0 text-[13px]">
              {sources.map((source) => (
                <li key={`${source.title}-${source.href}`} className="flex gap-2 py-1">
                  {source.href === null ? (
                    <span>{source.title}</span>
                  ) : (
                    <ClientLink href={source.href}>{source.title}</ClientLink>
                  )}
                  <span className="text-muted-foreground">
                    {t("memories.detail.messages", { count: source.count })}
                  </span>
                </li>
              ))}
            </ul>
          </section>
        )}
      </article>
    );
  }
  return (
    <>
      <ClientLink
        href="/config/memory"
        className="flex items-center gap-1 text-[13px] text-muted-foreground no-underline"
      >
        <ArrowLeft size={14} aria-hidden />
        {t("memories.detail.back")}
      </ClientLink>
      {body}
      <DeleteMemoryDialog
        memory={deleting}
        onClose={() => setDeleting(null)}
        onForgotten={() => {
          if (deleting?.id === id) navigation.replace("/config/memory");
        }}
      />
    </>
  );
}
