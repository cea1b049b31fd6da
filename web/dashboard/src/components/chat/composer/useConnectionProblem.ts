import { useEffect, useState } from "react";
import { useChatConnection } from "../../../hooks/useChatConnection";

/** How long the stream must stay broken before the user is told it is reconnecting. */
export const RECONNECTING_NOTICE_MS = 3000;

export type ConnectionProblem = "offline" | "reconnecting" | null;

/** What the connection banner tells: being offline at once, reconnecting only once it has lasted. */
export function useConnectionProblem(): ConnectionProblem {
  const connection = useChatConnection();
  const [lasting, setLasting] = useState(false);
  const reconnecting = connection === "reconnecting";
  if (!reconnecting && lasting) setLasting(false);

  useEffect(() => {
    if (!reconnecting) return;
    const timer = setTimeout(() => setLasting(true), RECONNECTING_NOTICE_MS);
    return () => clearTimeout(timer);
  }, [reconnecting]);

  if (connection === "offline") return "offline";
  return reconnecting && lasting ? "reconnecting" : null;
}
