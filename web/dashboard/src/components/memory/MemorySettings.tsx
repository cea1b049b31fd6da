import { t, type MessageKey } from "@lumaro/localization";
import { OnOffSwitch } from "@lumaro/ui";
import { useAgentConfig } from "../../hooks/platform";
import { useMemorySetting, type MemorySetting } from "./useMemories";

const SETTINGS: readonly { key: MemorySetting; label: MessageKey; detail: MessageKey }[] = [
  { key: "enabled", label: "memories.settings.enabled", detail: "memories.settings.enabledDetail" },
  { key: "search_enabled", label: "memories.settings.search", detail: "memories.settings.searchDetail" },
  { key: "auto_generate", label: "memories.settings.auto", detail: "memories.settings.autoDetail" },
  { key: "include_sensitive", label: "memories.settings.sensitive", detail: "memories.settings.sensitiveDetail" },
];

/** The four memory switches; the others wait on the first, sensitive topics also on automatic memories. */
export function MemorySettings({ agentName }: { agentName: string }) {
  const config = useAgentConfig();
  const change = useMemorySetting();
  const memory = config.data?.memory;
  if (memory === undefined)
    return (
      <ul className="m-0 grid list-none gap-2 p-0" data-testid="memory-settings-loading" aria-busy>
        {[0, 1, 2, 3].map((row) => (
          <li key={row} className="h-10 animate-pulse rounded-lg bg-muted" />
        ))}
      </ul>
    );
  const disabled = (key: MemorySetting) =>
    change.isPending ||
    (key !== "enabled" && !memory.enabled) ||
    (key === "include_sensitive" && !memory.auto_generate);
  return (
    <section className="grid gap-2" data-testid="memory-settings">
      <h2 className="m-0 text-[13px] font-semibold text-muted-foreground">{t("memories.settings.title")}</h2>
      {SETTINGS.map((setting) => (
        <div key={setting.key} className="flex items-start justify-between gap-3 py-1">
          <span className="grid gap-0.5">
            <span className="text-[14px]">{t(setting.label)}</span>
            <span className="text-[12px] text-muted-foreground">{t(setting.detail, { name: agentName })}</span>
          </span>
          <OnOffSwitch
            aria-label={t(setting.label)}
            checked={memory[setting.key]}
            disabled={disabled(setting.key)}
            onChange={(value) => change.mutate({ key: setting.key, value })}
          />
        </div>
      ))}
    </section>
  );
}
