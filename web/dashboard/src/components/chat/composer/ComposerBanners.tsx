import { memo, type ReactNode } from "react";
import { t } from "@lumaro/localization";
import { useSidePanel } from "../../../application/SidePanelWorkspace";
import { useRouter } from "../../../application/use-navigation";
import { usePauseAgent } from "../../agent/usePauseAgent";
import { PermissionRequests } from "../../approvals/PermissionRequests";
import { useNotificationPrompt } from "../../notifications/useNotificationPrompt";
import { ConnectionBanner } from "./ConnectionBanner";
import { NotificationPromptBanner } from "./NotificationPromptBanner";
import { PausedBanner } from "./PausedBanner";
import { useConnectionProblem } from "./useConnectionProblem";

export interface ComposerBannersProps {
  readonly chatId: string;
  readonly agentName: string;
  readonly isHome: boolean;
  /** How many approvals of this conversation wait for the user (the conversation counts them). */
  readonly approvalCount?: number;
}

/**
 * The one banner above the composer that matters most now, with a count of the others. Memoised: a streaming
 * reply re-renders its conversation for every word.
 */
export const ComposerBanners = memo(function ComposerBanners({
  chatId,
  agentName,
  isHome,
  approvalCount = 0,
}: ComposerBannersProps) {
  const { push } = useRouter();
  const pause = usePauseAgent(push);
  const problem = useConnectionProblem();
  const panel = useSidePanel();
  const prompt = useNotificationPrompt();

  // By priority.
  const applicable: ReactNode[] = [];
  if (approvalCount > 0) applicable.push(<PermissionRequests chatId={chatId} isHome={isHome} agentName={agentName} />);
  if (pause.paused === true) applicable.push(<PausedBanner pause={pause} />);
  if (problem !== null) applicable.push(<ConnectionBanner problem={problem} />);
  if (prompt.visible) applicable.push(<NotificationPromptBanner prompt={prompt} agentName={agentName} />);

  if (applicable.length === 0) return null;
  const others = applicable.length - 1;
  return (
    <div className="flex flex-col items-start gap-1.5" data-testid="composer-banners">
      {others > 0 ? (
        <button
          type="button"
          className="cursor-pointer rounded-full border border-border bg-background px-2.5 py-0.5 text-xs font-medium text-muted-foreground hover:text-foreground"
          onClick={() => panel.openTab("approvals")}
        >
          {t("chat.banner.more", { count: others })}
        </button>
      ) : null}
      <div className="w-full">{applicable[0]}</div>
    </div>
  );
});
