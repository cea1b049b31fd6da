import { useQuery } from "@tanstack/react-query";
import { PlugZap } from "lucide-react";
import { useApplicationApi } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { BUTTON_CLASS } from "@lumaro/ui";
import { ClientLink } from "../../../application/use-navigation";
import { titleWords } from "../../../lib/chat/label-subjects";

/** One card per app whose connection lapsed during the group's steps. */
export function ReconnectCards({ apps, agentName }: { apps: readonly string[]; agentName: string }) {
  const api = useApplicationApi();
  const connected = useQuery({
    queryKey: ["apps", "connected"],
    queryFn: ({ signal }) => api.listConnectedIntegrations({ signal }),
    enabled: apps.length > 0,
  });
  if (apps.length === 0) return null;
  const nameOf = (slug: string) => connected.data?.find((app) => app.slug === slug)?.name ?? titleWords(slug);
  return (
    <>
      {apps.map((slug) => (
        <div
          key={slug}
          className="flex items-center gap-3 rounded-xl border border-border bg-card px-3 py-2 text-[13px]"
        >
          <PlugZap aria-hidden className="size-4 flex-none text-muted-foreground" />
          <p className="min-w-0 flex-1">{t("chat.reconnect.detail", { agent: agentName, app: nameOf(slug) })}</p>
          <ClientLink href={`/apps/${encodeURIComponent(slug)}`} className={BUTTON_CLASS}>
            {t("chat.reconnect.action")}
          </ClientLink>
        </div>
      ))}
    </>
  );
}
