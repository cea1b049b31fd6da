/** Grouping, search, filters and the wording of costs and context sizes of the model catalogue. */
import type { ModelCatalogItem } from "@lumaro/client";
import { localization, t } from "@lumaro/localization";

export type Model = ModelCatalogItem;
export type ModelTrait = "included" | "reasoning" | "vision";
export type ModelCapability = "reasoning" | "vision" | "tools";

export const MODEL_CAPABILITIES = [
  { key: "reasoning", label: "web.models.capability.reasoning", missing: "web.models.capability.reasoningMissing" },
  { key: "vision", label: "web.models.capability.vision", missing: "web.models.capability.visionMissing" },
  { key: "tools", label: "web.models.capability.tools", missing: "web.models.capability.toolsMissing" },
] as const;

export const MODEL_TRAITS = [
  { trait: undefined, label: "web.models.filter.all" },
  { trait: "included", label: "web.models.filter.included" },
  { trait: "reasoning", label: "web.models.filter.reasoning" },
  { trait: "vision", label: "web.models.filter.vision" },
] as const;

export interface ModelProvider {
  readonly id: string;
  readonly name: string;
  readonly count: number;
}

export interface ModelSection {
  readonly id: string;
  readonly name: string;
  readonly models: readonly Model[];
}

export interface CatalogView {
  readonly providers: readonly ModelProvider[];
  readonly visible: readonly Model[];
  readonly sections: readonly ModelSection[];
}

export interface CatalogFilter {
  readonly query?: string;
  readonly provider?: string;
  readonly trait?: ModelTrait;
}

/** Providers with their model counts, most models first and equal counts by name. */
export function modelProviders(models: readonly Model[]): ModelProvider[] {
  const byId = new Map<string, { name: string; count: number }>();
  for (const model of models) {
    const entry = byId.get(model.provider);
    byId.set(model.provider, { name: model.provider_name, count: (entry?.count ?? 0) + 1 });
  }
  return [...byId]
    .map(([id, entry]) => ({ id, ...entry }))
    .sort((a, b) => b.count - a.count || a.name.localeCompare(b.name, localization.tag));
}

export function matchesModelSearch(model: Model, query: string): boolean {
  const words = query.toLowerCase().split(/\s+/).filter(Boolean);
  const haystack = [model.label, model.name, model.provider_name, model.id].join(" ").toLowerCase();
  return words.every((word) => haystack.includes(word));
}

export function hasModelTrait(model: Model, trait: ModelTrait): boolean {
  return trait === "included" ? modelCostLevel(model) === 0 : model.capabilities[trait];
}

export function modelCatalog(models: readonly Model[], filter: CatalogFilter = {}): CatalogView {
  const providers = modelProviders(models);
  const query = filter.query?.trim() ?? "";
  const visible = models.filter(
    (model) =>
      (filter.provider === undefined || model.provider === filter.provider) &&
      (filter.trait === undefined || hasModelTrait(model, filter.trait)) &&
      (query === "" || matchesModelSearch(model, query)),
  );
  if (query !== "") {
    const sections =
      visible.length === 0
        ? []
        : [{ id: "search", name: t("design.model.section.search", { count: visible.length }), models: visible }];
    return { providers, visible, sections };
  }
  const sections: ModelSection[] = [];
  const recommended = visible.filter((model) => model.recommended);
  if (filter.provider === undefined && recommended.length > 0) {
    sections.push({ id: "recommended", name: t("design.model.section.recommended"), models: recommended });
  }
  for (const provider of providers) {
    const own = visible.filter((model) => model.provider === provider.id);
    if (own.length > 0) sections.push({ id: provider.id, name: provider.name, models: own });
  }
  return { providers, visible, sections };
}

/** A row's identity: a recommended model is listed twice, once per section. */
export function modelRowValue(sectionId: string, modelId: string): string {
  return `${sectionId}:${modelId}`;
}

function creditsPerMessage(model: Model): number | undefined {
  return model.tier === "included" ? undefined : model.credits_per_message;
}

/** 0 for an included model, else 1 to 4 by the credits a message costs. */
export function modelCostLevel(model: Model): number {
  const credits = creditsPerMessage(model);
  if (credits === undefined) return 0;
  if (credits < 1) return 1;
  if (credits < 3) return 2;
  if (credits < 8) return 3;
  return 4;
}

export function formatModelCost(model: Model): string {
  const credits = creditsPerMessage(model);
  if (credits === undefined) return t("design.model.cost.included");
  if (credits < 0.1) return t("design.model.cost.under", { credits: 0.1 });
  const rounded = credits < 10 ? Math.round(credits * 10) / 10 : Math.round(credits);
  return t("design.model.cost.about", { credits: rounded });
}

export function formatContext(tokens: number): string {
  if (tokens >= 1_000_000) {
    const millions = Math.floor(tokens / 100_000) / 10;
    return t("design.model.context.millions", {
      value: localization.formatNumber(millions, { maximumFractionDigits: 1 }),
    });
  }
  if (tokens >= 1000) {
    return t("design.model.context.thousands", { value: localization.formatNumber(Math.floor(tokens / 1000)) });
  }
  return localization.formatNumber(tokens);
}

export function formatContextPages(tokens: number): string {
  const pages = Math.floor(tokens / 650);
  const count =
    pages >= 1000 ? Math.floor(pages / 100) * 100 : pages >= 100 ? Math.floor(pages / 10) * 10 : Math.max(1, pages);
  return t("design.model.contextPages", { count });
}

/** The model to show as current: the configured one, else the first included one. */
export function currentModel(models: readonly Model[] | undefined, modelId: string | undefined): Model | undefined {
  if (models === undefined || modelId === undefined) return undefined;
  return models.find((model) => model.id === modelId) ?? models.find((model) => model.tier === "included");
}
