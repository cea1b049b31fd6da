import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { Eye, EyeOff } from "lucide-react";
import { useApplicationApi } from "@lumaro/client";
import { errorText } from "@lumaro/core";
import { t } from "@lumaro/localization";
import { AgentLink } from "./AgentLink";

function LiveBrowser({ agentName }: { agentName: string }) {
  const api = useApplicationApi();
  const live = useQuery({
    queryKey: ["browser", "live"],
    queryFn: ({ signal }) => api.watchBrowser({ signal }),
    staleTime: 0,
    gcTime: 0,
    retry: false,
  });
  if (live.isPending) return null;
  if (live.isError) {
    return (
      <p role="alert" className="text-[13px] text-destructive">
        {t("tool.browser.watchFailed", { error: errorText(live.error) })}
      </p>
    );
  }
  if (live.data === null) return <p className="text-[13px] text-muted-foreground">{t("tool.browser.watchClosed")}</p>;
  return (
    <div className="flex flex-col gap-1">
      <iframe
        src={live.data.url}
        title={t("tool.browser.panel.title", { name: agentName })}
        sandbox="allow-scripts allow-same-origin"
        className="aspect-video w-full rounded-lg border border-border bg-background"
      />
      <AgentLink href={live.data.url} className="w-fit text-[12px] text-muted-foreground underline">
        {t("tool.browser.openInWindow")}
      </AgentLink>
    </div>
  );
}

/** The agent's remote browser, watched live while a reply drives it. */
export function WatchLive({ agentName }: { agentName: string }) {
  const [shown, setShown] = useState(false);
  const Icon = shown ? EyeOff : Eye;
  return (
    <div className="flex flex-col gap-2">
      <button
        type="button"
        aria-expanded={shown}
        className="flex w-fit cursor-pointer items-center gap-1.5 rounded-lg border-0 bg-transparent px-2 py-1 text-[13px] text-inherit hover:bg-accent"
        onClick={() => setShown(!shown)}
      >
        <Icon aria-hidden className="size-4" />
        {t(shown ? "tool.browser.watchHide" : "tool.browser.watch")}
      </button>
      {shown && <LiveBrowser agentName={agentName} />}
    </div>
  );
}
