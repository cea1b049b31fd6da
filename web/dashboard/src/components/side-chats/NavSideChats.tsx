import { t } from "@lumaro/localization";
import { useNotificationConversations, conversationMarks } from "../../hooks/notifications";
import { useLiveRuns } from "../../hooks/useHubState";
import { ArchivedSideChats } from "./ArchivedSideChats";
import { SideChatRow } from "./SideChatRow";
import { useSideChats } from "./useSideChats";

/** The sidebar's side chats: the active ones in the platform's order, and the archived ones behind a button. */
export function NavSideChats() {
  const active = useSideChats({ archived: false });
  const counts = useNotificationConversations().data;
  const runs = useLiveRuns();
  const chats = active.data ?? [];
  return (
    <section className="mt-4" aria-labelledby="side-chats-heading" data-testid="side-chats">
      <div className="mx-2.5 mb-1 flex items-center justify-between">
        <h3 id="side-chats-heading" className="m-0 text-[12px] font-medium text-muted-foreground">
          {t("web.nav.sideChats")}
        </h3>
        <ArchivedSideChats counts={counts} />
      </div>
      {active.isSuccess && chats.length === 0 ? (
        <p className="mx-2.5 my-1 text-[13px] text-muted-foreground" data-testid="side-chats-empty">
          {t("web.nav.sideChatsEmpty")}
        </p>
      ) : (
        <ul className="m-0 grid list-none gap-0.5 p-0">
          {chats.map((chat) => {
            const marks = conversationMarks(counts, chat.chat_id);
            return (
              <SideChatRow
                key={chat.id}
                chat={chat}
                pendingApproval={marks.pendingApproval}
                unread={marks.unread}
                working={runs.some((run) => run.chatId === chat.chat_id)}
              />
            );
          })}
        </ul>
      )}
    </section>
  );
}
