import { Command } from "cmdk";
import { Activity, CalendarClock, FileText, MessageSquare, UserRound } from "lucide-react";
import type { ReactNode } from "react";
import type { AgentFile, SearchResults as Results, SideChat } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { formatFileSize } from "../../lib/chat/attachments";
import { formatRelativeTime } from "../../lib/chat/time-texts";
import { messagePlace } from "../../lib/search/places";
import { highlightPieces, plainSnippet } from "../../lib/search/texts";
import { sideChatTitle } from "../../lib/side-chats/titles";

const ITEM_CLASS =
  "flex cursor-pointer items-center gap-3 rounded-lg px-2.5 py-2 text-[13px] data-[selected=true]:bg-accent data-[selected=true]:text-accent-foreground";
const GROUP_CLASS =
  "[&_[cmdk-group-heading]]:px-2.5 [&_[cmdk-group-heading]]:pt-3 [&_[cmdk-group-heading]]:pb-1 [&_[cmdk-group-heading]]:text-[12px] [&_[cmdk-group-heading]]:font-medium [&_[cmdk-group-heading]]:text-muted-foreground";

export interface Destination {
  readonly route?: string;
  readonly file?: AgentFile;
  readonly run?: string;
}

export type Choose = (destination: Destination) => void;

function Highlighted({ text, term }: { text: string; term: string }) {
  return (
    <>
      {highlightPieces(text, term).map((piece, index) =>
        piece.match ? (
          <mark key={index} className="rounded-sm bg-primary/20 text-inherit">
            {piece.text}
          </mark>
        ) : (
          piece.text
        ),
      )}
    </>
  );
}

export function ResultItem({
  value,
  icon,
  title,
  detail,
  onSelect,
}: {
  value: string;
  icon: ReactNode;
  title: ReactNode;
  detail: string;
  onSelect(): void;
}) {
  return (
    <Command.Item value={value} onSelect={onSelect} className={ITEM_CLASS} data-testid="search-result">
      <span className="grid size-7 flex-none place-items-center text-muted-foreground">{icon}</span>
      <span className="grid min-w-0 flex-1">
        <span className="line-clamp-2">{title}</span>
        <span className="truncate text-[12px] text-muted-foreground">{detail}</span>
      </span>
    </Command.Item>
  );
}

export function ResultGroup({ heading, children }: { heading: string; children: ReactNode }) {
  return (
    <Command.Group heading={heading} className={GROUP_CLASS}>
      {children}
    </Command.Group>
  );
}

/** The small line under a result: where or what it is, then its age. */
const detailLine = (...parts: string[]) => parts.filter((part) => part !== "").join(" · ");

function fileKind(file: AgentFile): string {
  const dot = file.filename.lastIndexOf(".");
  return dot > 0 ? file.filename.slice(dot + 1).toUpperCase() : file.media_type;
}

export function FileItems({ files, term, choose }: { files: readonly AgentFile[]; term: string; choose: Choose }) {
  return files.map((file) => (
    <ResultItem
      key={file.id}
      value={`file:${file.id}`}
      icon={<FileText size={16} aria-hidden="true" />}
      title={<Highlighted text={file.title ?? file.filename} term={term} />}
      detail={detailLine(fileKind(file), formatFileSize(file.size), formatRelativeTime(file.created_at))}
      onSelect={() => choose({ file })}
    />
  ));
}

export function SideChatItems({
  chats,
  term,
  choose,
}: {
  chats: readonly Pick<SideChat, "id" | "title" | "updated_at" | "archived_at">[];
  term: string;
  choose: Choose;
}) {
  return chats.map((chat) => (
    <ResultItem
      key={chat.id}
      value={`chat:${chat.id}`}
      icon={<MessageSquare size={16} aria-hidden="true" />}
      title={<Highlighted text={sideChatTitle(chat)} term={term} />}
      detail={detailLine(
        t(chat.archived_at === null ? "search.sideChat" : "search.archivedSideChat"),
        formatRelativeTime(chat.updated_at),
      )}
      onSelect={() => choose({ route: `/chat/${encodeURIComponent(chat.id)}` })}
    />
  ));
}

/** The groups of one query's results, in the order messages, side chats, files, activity. */
export function FoundGroups({
  results,
  term,
  activeChats,
  agentInitial,
  choose,
  messageRoute,
}: {
  results: Results;
  term: string;
  activeChats: readonly SideChat[];
  agentInitial: string;
  choose: Choose;
  messageRoute(message: Results["messages"][number]): string;
}) {
  return (
    <>
      {results.messages.length > 0 && (
        <ResultGroup heading={t("search.messages")}>
          {results.messages.map((message) => (
            <ResultItem
              key={message.id}
              value={`message:${message.id}`}
              icon={
                message.role === "user" ? (
                  <UserRound size={16} aria-label={t("search.you")} />
                ) : (
                  <span className="grid size-6 place-items-center rounded-full bg-primary text-[11px] font-semibold text-primary-foreground">
                    {agentInitial}
                  </span>
                )
              }
              title={plainSnippet(message.snippet)}
              detail={detailLine(
                messagePlace(message, results.chats, activeChats),
                formatRelativeTime(message.created_at),
              )}
              onSelect={() => choose({ route: messageRoute(message) })}
            />
          ))}
        </ResultGroup>
      )}
      {results.chats.length > 0 && (
        <ResultGroup heading={t("search.sideChats")}>
          <SideChatItems chats={results.chats} term={term} choose={choose} />
        </ResultGroup>
      )}
      {results.files.length > 0 && (
        <ResultGroup heading={t("search.library")}>
          <FileItems files={results.files} term={term} choose={choose} />
        </ResultGroup>
      )}
      {results.activity.length > 0 && (
        <ResultGroup heading={t("search.activity")}>
          {results.activity.map((run) => (
            <ResultItem
              key={run.run_id}
              value={`run:${run.run_id}`}
              icon={
                run.source === "job" ? (
                  <CalendarClock size={16} aria-hidden="true" />
                ) : (
                  <Activity size={16} aria-hidden="true" />
                )
              }
              title={<Highlighted text={run.title} term={term} />}
              detail={detailLine(t("search.activity"), formatRelativeTime(run.started_at))}
              onSelect={() => choose({ run: run.run_id })}
            />
          ))}
        </ResultGroup>
      )}
    </>
  );
}
