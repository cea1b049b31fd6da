import { useEffect, useMemo } from "react";
import { Toaster, toast } from "sonner";
import { ApplicationShell } from "../../../dashboard/src/application/ApplicationShell";
import { useApplicationRuntime } from "../../../dashboard/src/application/runtime";
import { useRouter, type ApplicationNavigation } from "../../../dashboard/src/application/use-navigation";
import { usePauseAgent } from "../../../dashboard/src/components/agent/usePauseAgent";
import { useSearchDialog } from "../../../dashboard/src/components/search/SearchProvider";
import { ChatStreamProvider } from "../../../dashboard/src/components/chat/ChatStreamProvider";
import { NotificationDelivery } from "../../../dashboard/src/components/notifications/NotificationDelivery";
import { useComposeSideChat } from "../../../dashboard/src/components/side-chats/useComposeSideChat";
import { useApplicationMenu, type MenuSubscribe } from "../desktop/application-menu";
import type { ApplicationRequest } from "../platform/application-request";
import { createApplicationStream } from "../platform/application-stream";
import { DesktopWindowToolbar } from "./DesktopWindowToolbar";

export const AGENT_MENU_FAILED = "The Agent menu could not update.";

/** The workspace's menu actions (search, new side chat, pause) and the Agent menu's paused mark. */
function WorkspaceMenu({
  subscribeMenu,
  setAgentPaused,
}: {
  subscribeMenu: MenuSubscribe;
  setAgentPaused?: (paused: boolean) => Promise<void>;
}) {
  const navigation = useRouter();
  const search = useSearchDialog();
  const compose = useComposeSideChat(navigation.push);
  const pause = usePauseAgent(navigation.push);

  const failure = useApplicationMenu(subscribeMenu, (action) => {
    if (action === "search") search.setOpen(true);
    else if (action === "new-side-chat") compose.compose();
    else if (action === "pause") pause.toggle();
  });
  useEffect(() => {
    if (failure !== null) toast.error(failure);
  }, [failure]);

  useEffect(() => {
    if (pause.paused === null || !setAgentPaused) return;
    setAgentPaused(pause.paused).catch((error: unknown) => console.error(AGENT_MENU_FAILED, error));
  }, [pause.paused, setAgentPaused]);

  return pause.dialog;
}

export interface DesktopWorkspaceProps {
  readonly navigation: ApplicationNavigation;
  readonly request: ApplicationRequest;
  readonly subscribeMenu: MenuSubscribe;
  readonly setAgentPaused?: (paused: boolean) => Promise<void>;
}

/** The signed-in frame of the desktop: the shared shell with the window's toolbar, and the notices. */
export default function DesktopWorkspace({ request, subscribeMenu, setAgentPaused }: DesktopWorkspaceProps) {
  const runtime = useApplicationRuntime();
  const createStream = useMemo(() => createApplicationStream(request), [request]);
  return (
    <ChatStreamProvider createStream={createStream}>
      <div className="h-full" data-testid="workspace">
        <ApplicationShell toolbar={<DesktopWindowToolbar />} sidebarHeader={<div className="h-full" />}>
          <WorkspaceMenu subscribeMenu={subscribeMenu} setAgentPaused={setAgentPaused} />
          <NotificationDelivery />
        </ApplicationShell>
      </div>
      <Toaster theme={runtime.appearance.resolvedTheme} position="bottom-right" />
    </ChatStreamProvider>
  );
}
