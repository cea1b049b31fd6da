import { Command } from "cmdk";
import { useEffect, useMemo, useRef, useState, type RefObject } from "react";
import { t } from "@lumaro/localization";
import { useModels } from "../../hooks/models";
import { modelCatalog, modelRowValue, type Model, type ModelSection, type ModelTrait } from "../../lib/models/catalog";
import { ModelDetails } from "./ModelDetails";
import { ModelFilters } from "./ModelFilters";
import { ModelRow } from "./ModelRow";

export type ModelListLayout = "narrow" | "wide";

export interface ModelListProps {
  /** The current model's id. */
  readonly value: string | undefined;
  readonly layout: ModelListLayout;
  /** The search field, which the picker focuses on opening. */
  readonly searchField?: RefObject<HTMLInputElement | null>;
  onSelect(model: Model): void;
}

const SKELETON_ROWS = 7;

function modelOfRow(models: readonly Model[], row: string): Model | undefined {
  const id = row.slice(row.indexOf(":") + 1);
  return models.find((model) => model.id === id);
}

function firstRowOf(sections: readonly ModelSection[], modelId: string): string {
  const section = sections.find((candidate) => candidate.models.some((model) => model.id === modelId));
  return section === undefined ? "" : modelRowValue(section.id, modelId);
}

/** The search field, the filters, the catalogue's sections and, when wide, the highlighted model's details. */
export function ModelList({ value, layout, searchField, onSelect }: ModelListProps) {
  const catalogue = useModels();
  const [query, setQuery] = useState("");
  const [trait, setTrait] = useState<ModelTrait | undefined>(undefined);
  const [provider, setProvider] = useState<string | undefined>(undefined);
  const [highlighted, setHighlighted] = useState("");
  const list = useRef<HTMLDivElement>(null);
  const models = catalogue.data;
  const view = useMemo(() => modelCatalog(models ?? [], { query, provider, trait }), [models, query, provider, trait]);
  const current = models?.find((model) => model.id === value);

  // The picker's own initial focus finds no field when the list's code arrives after the popup opened.
  useEffect(() => searchField?.current?.focus(), [searchField]);

  useEffect(() => {
    if (models === undefined || value === undefined) return;
    const rows = list.current?.querySelectorAll<HTMLElement>("[data-model]") ?? [];
    [...rows].find((row) => row.dataset.model === value)?.scrollIntoView({ block: "nearest" });
  }, [models, value]);

  // Until the user moves the highlight, it rests on the model in use (its first row), not on the list's first row.
  const restingRow = highlighted === "" && value !== undefined ? firstRowOf(view.sections, value) : "";
  const active = highlighted || restingRow;
  const shown = (models !== undefined && active !== "" ? modelOfRow(models, active) : undefined) ?? current;

  return (
    <Command
      label={t("web.models.searchLabel")}
      shouldFilter={false}
      loop
      value={active}
      onValueChange={setHighlighted}
      className="flex min-h-0"
      data-testid="model-list"
      data-layout={layout}
    >
      <div className="flex min-w-0 flex-1 flex-col">
        <Command.Input
          ref={searchField}
          value={query}
          onValueChange={setQuery}
          placeholder={t("web.models.searchPlaceholder")}
          className="m-2 rounded-lg border border-border bg-transparent px-2.5 py-1.5 text-[13px] outline-none"
          data-testid="model-search"
        />
        <ModelFilters
          trait={trait}
          provider={provider}
          providers={view.providers}
          onTrait={setTrait}
          onProvider={setProvider}
        />
        <Command.List ref={list} className="max-h-[22rem] overflow-y-auto px-1 pb-1">
          <ListBody
            loading={catalogue.isPending}
            failed={catalogue.isError && models === undefined}
            empty={view.sections.length === 0}
          />
          {view.sections.map((section) => (
            <Command.Group
              key={section.id}
              heading={section.name}
              className="[&_[cmdk-group-heading]]:px-2.5 [&_[cmdk-group-heading]]:pt-2 [&_[cmdk-group-heading]]:text-[11px] [&_[cmdk-group-heading]]:font-semibold [&_[cmdk-group-heading]]:text-muted-foreground"
            >
              {section.models.map((model) => (
                <ModelRow
                  key={modelRowValue(section.id, model.id)}
                  model={model}
                  sectionId={section.id}
                  current={model.id === value}
                  narrow={layout === "narrow"}
                  onSelect={onSelect}
                />
              ))}
            </Command.Group>
          ))}
        </Command.List>
      </div>
      {layout === "wide" && <ModelDetails model={shown} current={shown !== undefined && shown.id === value} />}
    </Command>
  );
}

function ListBody({ loading, failed, empty }: { loading: boolean; failed: boolean; empty: boolean }) {
  if (loading) {
    return (
      <Command.Loading label={t("web.models.loading")}>
        {Array.from({ length: SKELETON_ROWS }, (_, index) => (
          <div key={index} className="mx-2.5 my-2 h-5 animate-pulse rounded bg-muted" />
        ))}
      </Command.Loading>
    );
  }
  if (failed) {
    return (
      <p role="alert" className="px-3 py-6 text-center text-[13px] text-muted-foreground">
        {t("web.models.loadFailed")}
      </p>
    );
  }
  if (empty)
    return <p className="px-3 py-6 text-center text-[13px] text-muted-foreground">{t("web.models.noMatch")}</p>;
  return null;
}
