import { memo, type ReactNode } from "react";
import { t } from "@lumaro/localization";
import { useSidePanel } from "../../application/SidePanelWorkspace";
import { useAgentConfig } from "../../hooks/platform";
import { ApprovalsTray } from "../approvals/ApprovalsTray";
import { HeaderModelButton } from "../models/HeaderModelButton";

export interface ChatHeaderProps {
  readonly agentName: string;
  /** The side chat's title; absent in the main conversation. */
  readonly subtitle?: string;
  readonly statusLine: string;
  readonly busy: boolean;
  readonly menu?: ReactNode;
}

/**
 * The conversation's header: who it is with and what they do, the model, the approvals and the chat's menu.
 * Memoised: a streaming reply re-renders its conversation for every word.
 */
export const ChatHeader = memo(function ChatHeader({ agentName, subtitle, statusLine, busy, menu }: ChatHeaderProps) {
  const panel = useSidePanel();
  const model = useAgentConfig().data?.agent.model.trim() ?? "";
  const title = subtitle ?? agentName;
  return (
    <header className="flex min-h-12 items-center gap-2 border-b border-border px-4 py-1.5" data-testid="chat-header">
      <button
        type="button"
        className="flex min-w-0 flex-1 cursor-pointer items-center gap-2.5 border-0 bg-transparent p-0 text-left text-inherit"
        aria-label={t("chat.header.label", { title, status: statusLine, name: agentName })}
        title={t("chat.header.view", { name: agentName })}
        data-testid="chat-header-identity"
        onClick={() => panel.openTab(busy ? "activity" : "about")}
      >
        <span
          className="grid size-8 flex-none place-items-center rounded-full bg-primary font-semibold text-primary-foreground"
          aria-hidden="true"
        >
          {agentName.slice(0, 1).toUpperCase()}
        </span>
        <span className="grid min-w-0">
          <span className="truncate text-[14px] font-semibold">{title}</span>
          <span className="truncate text-[12px] text-muted-foreground" data-testid="chat-header-status">
            {statusLine}
          </span>
        </span>
      </button>
      <HeaderModelButton modelId={model === "" ? undefined : model} />
      <ApprovalsTray />
      {menu}
    </header>
  );
});
