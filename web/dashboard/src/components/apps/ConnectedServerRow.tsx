import { toast } from "sonner";
import type { McpServer } from "@lumaro/client";
import { errorText } from "@lumaro/core";
import { t } from "@lumaro/localization";
import { OnOffSwitch } from "@lumaro/ui";
import { ClientLink } from "../../application/use-navigation";
import { OptionsMenu } from "./AppParts";
import { DeleteMcpServerDialog } from "./DeleteMcpServerDialog";
import { useMcpServerChanges } from "./useMcpServerChanges";

/** A custom connection on the Connected tab: its page, its switch and its delete menu. */
export function ConnectedServerRow({ server, agent }: { server: McpServer; agent: string }) {
  const changes = useMcpServerChanges(server.name);
  const remove = () =>
    changes.remove.mutate(undefined, {
      onSuccess: () => changes.setConfirming(false),
      onError: (error) => toast.error(errorText(error)),
    });
  return (
    <li className="flex items-center gap-3 px-3 py-2.5" data-server={server.name}>
      <ClientLink
        href={`/apps/mcp/${encodeURIComponent(server.name)}`}
        className="min-w-0 flex-1 text-inherit no-underline"
      >
        <span className="block text-[13px] font-medium">{server.name}</span>
        <span className="block text-[12px] text-muted-foreground">
          {server.description || t("apps.add.customConnection")}
        </span>
      </ClientLink>
      <OnOffSwitch
        aria-label={t("apps.useSwitch", { agent, app: server.name })}
        checked={server.enabled}
        disabled={changes.enable.isPending}
        onChange={(checked) => changes.enable.mutate(checked)}
      />
      <OptionsMenu
        label={t("apps.options", { app: server.name })}
        items={[{ label: t("apps.deleteNamed", { name: server.name }), onSelect: () => changes.setConfirming(true) }]}
      />
      <DeleteMcpServerDialog changes={changes} onConfirm={remove} />
    </li>
  );
}
