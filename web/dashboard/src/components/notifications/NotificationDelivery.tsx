import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { useApplicationApi } from "@lumaro/client";
import { useApplicationRuntime } from "../../application/runtime";
import {
  useNotificationConversations,
  useNotificationPreferences,
  useUnreadNotifications,
} from "../../hooks/notifications";
import { NoticeAnnouncer } from "../../lib/notifications/announced";
import { SYSTEM_DELIVERY_FAILED } from "../../lib/notifications/controller";
import { readFingerprint, shouldDeliver } from "../../lib/notifications/delivery";
import { noticeCurrent, notificationsQuiet } from "../../lib/notifications/rules";
import type { ChatTabState } from "../../lib/chat/chat-tab-state";
import { useChatStream } from "../chat/ChatStreamProvider";

export const CLOCK_MS = 30_000;
const READ_FAILED = "Conversation read update failed";

const attended = () => document.visibilityState === "visible" && document.hasFocus();

/** The time, read again every 30 seconds and whenever the window gains the focus or changes visibility. */
function useClock(): number {
  const [now, setNow] = useState(Date.now);
  useEffect(() => {
    const tick = () => setNow(Date.now());
    const timer = window.setInterval(tick, CLOCK_MS);
    window.addEventListener("focus", tick);
    window.addEventListener("blur", tick);
    document.addEventListener("visibilitychange", tick);
    return () => {
      window.clearInterval(timer);
      window.removeEventListener("focus", tick);
      window.removeEventListener("blur", tick);
      document.removeEventListener("visibilitychange", tick);
    };
  }, []);
  return now;
}

/** Marks the conversation on screen read while the window is attended, one request at a time. */
function useReadMarks(openChatId: string | null, now: number) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const unread = useUnreadNotifications().data;
  const counts = useNotificationConversations().data;
  const last = useRef<string | null>(null);
  const running = useRef(false);
  useEffect(() => {
    const count = counts?.find((entry) => entry.chat_id === openChatId)?.unread_count ?? 0;
    const fingerprint = readFingerprint(openChatId, attended(), count, unread ?? []);
    if (fingerprint === null || fingerprint === last.current || running.current) return;
    last.current = fingerprint;
    running.current = true;
    api
      .readConversationNotifications(openChatId!)
      .then(() => queryClient.invalidateQueries({ queryKey: ["notifications"] }))
      .catch((error: unknown) => {
        last.current = null;
        console.error(READ_FAILED, error);
      })
      .finally(() => {
        running.current = false;
      });
  }, [api, queryClient, openChatId, unread, counts, now]);
}

/** Turns new notices into system notifications, as the preferences allow, and keeps read marks in step. */
export function NotificationDelivery({ tab }: { tab?: ChatTabState }) {
  const stream = useChatStream();
  const openChat = tab ?? stream.openChat;
  const openChatId = useSyncExternalStore(openChat.subscribe, openChat.get);
  const controller = useApplicationRuntime().notifications;
  const unread = useUnreadNotifications().data;
  const preferences = useNotificationPreferences().data;
  const now = useClock();
  const [announcer] = useState(() => new NoticeAnnouncer());
  useReadMarks(openChatId, now);
  useEffect(() => {
    if (unread === undefined || preferences === undefined) return;
    const fresh = announcer.fresh(unread.filter((item) => noticeCurrent(item, now)));
    if (!controller || notificationsQuiet(preferences, new Date(now))) return;
    const focus = { openChatId, attended: attended() };
    for (const item of fresh) {
      if (!shouldDeliver(item, preferences, focus)) continue;
      controller.show(item, preferences).catch((error: unknown) => console.error(SYSTEM_DELIVERY_FAILED, error));
    }
  }, [announcer, controller, unread, preferences, openChatId, now]);
  return null;
}
