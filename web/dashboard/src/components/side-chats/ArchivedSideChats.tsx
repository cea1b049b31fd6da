import { Popover } from "@base-ui/react/popover";
import { Archive } from "lucide-react";
import { toast } from "sonner";
import type { NotificationConversations } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { ICON_BUTTON_CLASS, POPUP_CLASS, SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import { ClientLink } from "../../application/use-navigation";
import { conversationMarks } from "../../hooks/notifications";
import { formatRelativeTime } from "../../lib/chat/time-texts";
import { sideChatTitle } from "../../lib/side-chats/titles";
import { useArchiveSideChat, useSideChats } from "./useSideChats";

const needsEye = (counts: NotificationConversations | undefined, chatId: string) => {
  const marks = conversationMarks(counts, chatId);
  return marks.unread || marks.pendingApproval;
};

/** The button beside the side chats' heading and the popover listing the archived ones. */
export function ArchivedSideChats({ counts }: { counts: NotificationConversations | undefined }) {
  const archived = useSideChats({ archived: true });
  const restore = useArchiveSideChat();
  const chats = archived.data ?? [];
  const unread = chats.some((chat) => needsEye(counts, chat.chat_id));
  let body;
  if (archived.isPending) body = <p className="m-2 text-[13px] text-muted-foreground">{t("sideChats.loading")}</p>;
  else if (chats.length === 0)
    body = <p className="m-2 text-[13px] text-muted-foreground">{t("sideChats.archivedEmpty")}</p>;
  else
    body = (
      <ul className="m-0 grid max-h-[320px] list-none gap-0.5 overflow-y-auto p-0">
        {chats.map((chat) => (
          <li key={chat.id} className="flex items-center gap-2 rounded-lg px-2 py-1.5" data-testid="archived-side-chat">
            <ClientLink
              href={`/chat/${encodeURIComponent(chat.id)}`}
              className="grid min-w-0 flex-1 text-inherit no-underline"
            >
              <span className="flex items-center gap-1.5 truncate text-[13px]">
                {sideChatTitle(chat)}
                {needsEye(counts, chat.chat_id) && (
                  <span
                    className="size-2 flex-none rounded-full bg-sidebar-primary"
                    role="img"
                    aria-label={t("sideChats.unread")}
                  />
                )}
              </span>
              <span className="text-[12px] text-muted-foreground">{formatRelativeTime(chat.updated_at)}</span>
            </ClientLink>
            <button
              type="button"
              className={`${SECONDARY_BUTTON_CLASS} px-2.5 py-1`}
              disabled={restore.isPending}
              onClick={() =>
                restore.mutate({ chat, archived: false }, { onError: () => toast.error(t("sideChats.restoreFailed")) })
              }
            >
              {t("sideChats.restore")}
            </button>
          </li>
        ))}
      </ul>
    );
  return (
    <Popover.Root>
      <Popover.Trigger
        className={`${ICON_BUTTON_CLASS} relative size-7`}
        aria-label={t(unread ? "sideChats.archivedListUnread" : "sideChats.archivedList")}
        data-testid="archived-side-chats"
      >
        <Archive size={14} aria-hidden="true" />
        {unread && (
          <span className="absolute top-1 right-1 size-1.5 rounded-full bg-sidebar-primary" aria-hidden="true" />
        )}
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Positioner side="right" align="start" sideOffset={8}>
          <Popover.Popup className={`z-30 w-[280px] ${POPUP_CLASS} p-2`} data-testid="archived-side-chats-popup">
            <Popover.Title className="m-2 text-[13px] font-semibold">{t("sideChats.archivedTitle")}</Popover.Title>
            {body}
          </Popover.Popup>
        </Popover.Positioner>
      </Popover.Portal>
    </Popover.Root>
  );
}
