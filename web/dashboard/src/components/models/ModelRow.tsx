import { Command } from "cmdk";
import { Brain, Check, Eye } from "lucide-react";
import { t } from "@lumaro/localization";
import {
  MODEL_CAPABILITIES,
  formatModelCost,
  modelCostLevel,
  modelRowValue,
  type Model,
} from "../../lib/models/catalog";
import { CostMeter } from "./CostMeter";
import { ProviderLogo } from "./ProviderLogo";

export interface ModelRowProps {
  readonly model: Model;
  readonly sectionId: string;
  readonly current: boolean;
  readonly narrow: boolean;
  onSelect(model: Model): void;
}

function capabilityLabels(model: Model): string[] {
  return MODEL_CAPABILITIES.filter((capability) => model.capabilities[capability.key]).map((capability) =>
    t(capability.label),
  );
}

/** The row's spoken label: who makes it, what it costs, what it can do, and whether it is in use. */
export function modelRowLabel(model: Model, current: boolean): string {
  return [
    t("web.models.byProvider", { model: model.label, provider: model.provider_name }),
    formatModelCost(model),
    ...capabilityLabels(model).map((label) => label.toLowerCase()),
    ...(current ? [t("web.models.inUseLower")] : []),
  ].join(", ");
}

export function ModelRow({ model, sectionId, current, narrow, onSelect }: ModelRowProps) {
  const showProvider = sectionId === "recommended" || sectionId === "search";
  return (
    <Command.Item
      value={modelRowValue(sectionId, model.id)}
      onSelect={() => onSelect(model)}
      title={model.name}
      aria-label={modelRowLabel(model, current)}
      data-testid="model-row"
      data-model={model.id}
      className="flex cursor-default items-start gap-2.5 rounded-lg px-2.5 py-2 text-[13px] outline-none data-[selected=true]:bg-accent data-[selected=true]:text-accent-foreground"
    >
      <ProviderLogo provider={model.provider} name={model.provider_name} />
      <span className="grid min-w-0 flex-1 gap-0.5">
        <span className="truncate font-medium">{model.label}</span>
        {showProvider && <span className="truncate text-[12px] text-muted-foreground">{model.provider_name}</span>}
        {narrow && current && (
          <span className="grid gap-0.5 text-[12px] text-muted-foreground">
            {model.description !== "" && <span>{model.description}</span>}
            {capabilityLabels(model).map((label) => (
              <span key={label}>{label}</span>
            ))}
            <span>{formatModelCost(model)}</span>
          </span>
        )}
      </span>
      {model.capabilities.reasoning && <Brain size={14} aria-hidden="true" className="text-muted-foreground" />}
      {model.capabilities.vision && <Eye size={14} aria-hidden="true" className="text-muted-foreground" />}
      <CostMeter level={modelCostLevel(model)} />
      <Check size={14} aria-hidden="true" className={current ? "" : "invisible"} />
    </Command.Item>
  );
}
