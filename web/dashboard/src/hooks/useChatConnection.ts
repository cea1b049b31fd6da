import { useSyncExternalStore } from "react";
import { useChatStream } from "../components/chat/ChatStreamProvider";
import type { StreamConnectionState } from "../lib/chat/connection-store";

export type ChatConnection = StreamConnectionState | "offline";

function subscribeOnline(listener: () => void): () => void {
  window.addEventListener("online", listener);
  window.addEventListener("offline", listener);
  return () => {
    window.removeEventListener("online", listener);
    window.removeEventListener("offline", listener);
  };
}

/** The agent stream's connection as the user sees it: "offline" whenever the system reports no network. */
export function useChatConnection(): ChatConnection {
  const { connection } = useChatStream();
  const state = useSyncExternalStore(connection.subscribe, connection.get);
  const online = useSyncExternalStore(subscribeOnline, () => navigator.onLine);
  return online ? state : "offline";
}
