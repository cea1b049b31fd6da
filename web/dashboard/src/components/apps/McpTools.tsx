/** A custom connection's tools, found by testing it: searchable, each with its label, description and raw name. */
import { useState } from "react";
import { errorText, mcpToolLabel } from "@lumaro/core";
import { t } from "@lumaro/localization";
import { SECONDARY_BUTTON_CLASS, StatePlaceholder } from "@lumaro/ui";
import { useMcpTools } from "../../hooks/access";
import { ListSkeleton } from "../permissions/SettingsPage";
import { SearchField } from "./SearchField";

const collapse = (text: string) => text.replace(/\s+/g, " ").trim();

export function McpTools({ server, agent }: { server: string; agent: string }) {
  const discovery = useMcpTools(server);
  const [search, setSearch] = useState("");
  const refresh = (
    <button
      type="button"
      className={SECONDARY_BUTTON_CLASS}
      disabled={discovery.isFetching}
      onClick={() => void discovery.refetch()}
    >
      {t("apps.mcp.refresh")}
    </button>
  );
  if (discovery.isPending) return <ListSkeleton rows={3} />;
  const found = discovery.data;
  if (!found?.connected)
    return (
      <StatePlaceholder
        alert
        title={t("apps.mcp.toolsFailed")}
        detail={discovery.isError ? errorText(discovery.error) : (found?.error ?? t("apps.mcp.toolsFailedDetail"))}
        actionLabel={t("apps.mcp.refresh")}
        onAction={() => void discovery.refetch()}
      />
    );
  const needle = search.trim().toLowerCase();
  const tools = found.tools
    .map((tool) => ({ ...tool, label: mcpToolLabel(tool.name, server) }))
    .filter((tool) => `${tool.label}\n${tool.name}\n${tool.description}`.toLowerCase().includes(needle));
  return (
    <div data-testid="mcp-tools">
      <SearchField label={t("apps.mcp.searchTools")} value={search} onChange={setSearch} />
      <div className="mb-2 flex items-center justify-between gap-2 text-[13px]">
        <span>
          {needle === ""
            ? t("apps.mcp.toolsAvailable", { agent, count: tools.length })
            : t("apps.mcp.toolsFound", { count: tools.length })}
        </span>
        {refresh}
      </div>
      {tools.length === 0 ? (
        <StatePlaceholder title={t(found.tools.length === 0 ? "apps.mcp.noTools" : "apps.mcp.noMatchingTools")} />
      ) : (
        <ul className="m-0 list-none divide-y divide-border rounded-xl border border-border p-0">
          {tools.map((tool) => (
            <li key={tool.name} className="px-3 py-2">
              <details>
                <summary className="cursor-pointer text-[13px] font-medium">{tool.label}</summary>
                {tool.description && <p className="my-1 text-[12px]">{collapse(tool.description)}</p>}
                <p className="m-0 text-[12px] text-muted-foreground">
                  {t("apps.mcp.toolId")} <code>{tool.name}</code>
                </p>
              </details>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
