import { Loader2 } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import type { SideChat } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { ClientLink, usePathname } from "../../application/use-navigation";
import { sideChatActivity, type SideChatActivity } from "../../lib/side-chats/activity";
import { renamedTitle, sideChatTitle } from "../../lib/side-chats/titles";
import { ChatActionsMenu } from "./ChatActionsMenu";
import { useArchiveWithUndo, useRenameSideChat } from "./useSideChats";

const ROW_CLASS =
  "group flex items-center gap-1 rounded-[10px] text-[14px] hover:bg-sidebar-accent has-[a[aria-current=page]]:bg-sidebar-accent";
const LINK_CLASS =
  "flex min-w-0 flex-1 items-center gap-2 px-2.5 py-[7px] text-inherit no-underline focus-visible:outline-2 focus-visible:outline-offset-1 focus-visible:outline-sidebar-ring";

const ACTIVITY_LABEL = {
  "needs-you": "sideChats.activity.needsYou",
  working: "sideChats.activity.working",
  unread: "sideChats.activity.unread",
} as const;

function ActivityMark({ activity }: { activity: SideChatActivity }) {
  if (activity === "working") return <Loader2 size={12} className="flex-none animate-spin" aria-hidden="true" />;
  if (activity === null) return null;
  const colour = activity === "needs-you" ? "bg-amber-500" : "bg-sidebar-primary";
  return <span className={`size-2 flex-none rounded-full ${colour}`} aria-hidden="true" />;
}

function RenameField({ chat, onDone }: { chat: SideChat; onDone(): void }) {
  const rename = useRenameSideChat();
  const [entry, setEntry] = useState(chat.title ?? "");
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, []);
  const save = () => {
    onDone();
    const title = renamedTitle(chat.title, entry);
    if (title === null) return;
    rename.mutate({ chat, title }, { onError: () => toast.error(t("sideChats.renameFailed")) });
  };
  return (
    <input
      className="mx-1 my-0.5 min-w-0 flex-1 rounded-md border border-sidebar-ring bg-background px-1.5 py-1 text-[14px]"
      value={entry}
      aria-label={t("sidePanel.chatName")}
      maxLength={120}
      ref={field}
      onChange={(event) => setEntry(event.currentTarget.value)}
      onBlur={save}
      onKeyDown={(event) => {
        if (event.key === "Enter") {
          event.preventDefault();
          event.currentTarget.blur();
        } else if (event.key === "Escape") {
          event.preventDefault();
          setEntry(chat.title ?? "");
          onDone();
        }
      }}
      data-testid="side-chat-rename"
    />
  );
}

export interface SideChatRowProps {
  readonly chat: SideChat;
  readonly pendingApproval: boolean;
  readonly working: boolean;
  readonly unread: boolean;
}

/** One active side chat in the sidebar: its link, what is going on in it, and its menu. */
export function SideChatRow({ chat, pendingApproval, working, unread }: SideChatRowProps) {
  const pathname = usePathname();
  const archive = useArchiveWithUndo();
  const [renaming, setRenaming] = useState(false);
  const route = `/chat/${encodeURIComponent(chat.id)}`;
  const title = sideChatTitle(chat);
  const activity = sideChatActivity({ pendingApproval, working, unread });
  return (
    <li className={ROW_CLASS} data-testid="side-chat-row" data-chat-id={chat.chat_id} data-activity={activity ?? ""}>
      {renaming ? (
        <RenameField chat={chat} onDone={() => setRenaming(false)} />
      ) : (
        <ClientLink
          href={route}
          className={LINK_CLASS}
          aria-current={pathname === route || pathname === `/chat/${chat.id}` ? "page" : undefined}
          aria-label={activity === null ? undefined : t(ACTIVITY_LABEL[activity], { title })}
        >
          <span className="min-w-0 flex-1 truncate">{title}</span>
          <ActivityMark activity={activity} />
        </ClientLink>
      )}
      <ChatActionsMenu
        label={t("sideChats.more", { title })}
        triggerClass="size-7 opacity-0 group-hover:opacity-100 focus-visible:opacity-100 data-popup-open:opacity-100"
        testId="side-chat-more"
        renameLabel={t("sideChats.rename")}
        onRename={() => setRenaming(true)}
        archiveLabel={t("sideChats.archive")}
        onArchive={() => archive(chat)}
      />
    </li>
  );
}
