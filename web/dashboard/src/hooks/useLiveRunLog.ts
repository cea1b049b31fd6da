/** The steps of a conversation's newest run, followed on the stream as they arrive. */
import { useEffect, useState } from "react";
import type { PlatformEvent } from "@lumaro/client";
import { useChatStream } from "../components/chat/ChatStreamProvider";
import { RunLogs, type RunLog } from "../lib/chat/run-logs";
import { isRunEvent } from "../lib/chat/stream-hub";

/** Starts from the events the hub kept of the run in progress, then adds each new one; null before any run event. */
export function useLiveRunLog(chatId: string | null): RunLog | null {
  const { hub } = useChatStream();
  const [log, setLog] = useState<RunLog | null>(null);
  useEffect(() => {
    setLog(null);
    if (chatId === null) return;
    const logs = new RunLogs();
    const take = (event: PlatformEvent) => {
      if (!isRunEvent(event) || event.chat_id !== chatId) return;
      logs.record(event, null);
      setLog(logs.get(event.run_id));
    };
    hub.activeRun(chatId)?.events.forEach(take);
    return hub.subscribe(chatId, { onEvent: take });
  }, [hub, chatId]);
  return log;
}
