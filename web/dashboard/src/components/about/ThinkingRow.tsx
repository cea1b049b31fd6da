import { ChevronRight } from "lucide-react";
import { toast } from "sonner";
import { t } from "@lumaro/localization";
import { useModelOption, useSetModel } from "../../hooks/models";
import { useAgentConfig } from "../../hooks/platform";
import { configWriteFailureText } from "../../lib/config/write-failure";
import { ModelPicker } from "../models/ModelPicker";

const ROW_CLASS =
  "flex w-full items-center gap-3 border-0 border-b border-border bg-transparent px-4 py-3 text-left text-[13px] text-inherit last:border-b-0 enabled:cursor-pointer enabled:hover:bg-accent disabled:opacity-60";

/** "Thinking": the agent's model, and the picker that changes it. */
export function ThinkingRow() {
  const configured = useAgentConfig().data?.agent.model;
  const current = useModelOption(configured);
  const { setModel, isPending } = useSetModel();
  const content = (
    <>
      <span className="flex-1 font-medium">{t("profile.thinking")}</span>
      <span className="text-muted-foreground">{current?.label}</span>
    </>
  );
  if (current === undefined) {
    return (
      <div className={ROW_CLASS} data-testid="about-thinking">
        {content}
      </div>
    );
  }
  return (
    <ModelPicker
      value={current.id}
      align="start"
      disabled={isPending}
      onSelect={(model) => setModel(model.id, { onError: (error) => toast.error(configWriteFailureText(error)) })}
      trigger={
        <button type="button" className={ROW_CLASS} data-testid="about-thinking">
          {content}
          <ChevronRight size={14} aria-hidden="true" />
        </button>
      }
    />
  );
}
