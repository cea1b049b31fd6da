/** Opens in the side panel the newest file the agent sends while the conversation is shown. */
import { useEffect, useRef } from "react";
import { useSidePanel } from "../../../application/SidePanelWorkspace";
import { sentFiles } from "../../../lib/chat/attachments";
import type { ConversationMessage } from "../../../lib/chat/messages";
import { opensInPanel } from "../../../lib/chat/panel-files";

export function useOpenNewFiles(
  initialMessages: readonly ConversationMessage[],
  messages: readonly ConversationMessage[],
): void {
  const panel = useSidePanel();
  const known = useRef<Set<string> | null>(null);
  known.current ??= new Set(sentFiles(initialMessages).map((file) => file.id));
  useEffect(() => {
    const seen = known.current!;
    const fresh = sentFiles(messages).filter((file) => !seen.has(file.id));
    if (fresh.length === 0) return;
    for (const file of fresh) seen.add(file.id);
    const newest = fresh.filter(opensInPanel).at(-1);
    if (newest) panel.showItem({ kind: "file", id: newest.id, title: newest.title ?? newest.filename, file: newest });
  }, [messages, panel]);
}
