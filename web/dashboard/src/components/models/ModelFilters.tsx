import { Menu } from "@base-ui/react/menu";
import { Check, ChevronDown } from "lucide-react";
import { t } from "@lumaro/localization";
import { MENU_ITEM_CLASS, POPUP_CLASS } from "@lumaro/ui";
import { MODEL_TRAITS, type ModelProvider, type ModelTrait } from "../../lib/models/catalog";
import { ProviderLogo } from "./ProviderLogo";

export interface ModelFiltersProps {
  readonly trait: ModelTrait | undefined;
  readonly provider: string | undefined;
  readonly providers: readonly ModelProvider[];
  onTrait(trait: ModelTrait | undefined): void;
  onProvider(provider: string | undefined): void;
}

const CHIP =
  "cursor-pointer rounded-full border border-border bg-transparent px-2.5 py-0.5 text-[12px] text-inherit aria-pressed:bg-primary aria-pressed:text-primary-foreground";

/** The trait chips and the provider menu. */
export function ModelFilters({ trait, provider, providers, onTrait, onProvider }: ModelFiltersProps) {
  const chosen = providers.find((entry) => entry.id === provider);
  return (
    <div className="flex flex-wrap items-center gap-1.5 px-2 pb-2" data-testid="model-filters">
      {MODEL_TRAITS.map((entry) => (
        <button
          key={entry.label}
          type="button"
          className={CHIP}
          aria-pressed={entry.trait === trait}
          onClick={() => onTrait(entry.trait)}
        >
          {t(entry.label)}
        </button>
      ))}
      <Menu.Root>
        <Menu.Trigger className={`${CHIP} ml-auto flex items-center gap-1`} aria-pressed={chosen !== undefined}>
          {chosen?.name ?? t("web.models.filter.allProviders")}
          <ChevronDown size={12} aria-hidden="true" />
        </Menu.Trigger>
        <Menu.Portal>
          <Menu.Positioner align="end" sideOffset={4} className="z-50">
            <Menu.Popup className={`max-h-80 min-w-[200px] overflow-y-auto ${POPUP_CLASS}`}>
              <Menu.RadioGroup
                value={provider ?? ""}
                onValueChange={(value: string) => onProvider(value === "" ? undefined : value)}
              >
                <Menu.RadioItem value="" className={MENU_ITEM_CLASS}>
                  <span className="flex-1">{t("web.models.filter.allProviders")}</span>
                  <Menu.RadioItemIndicator>
                    <Check size={14} aria-hidden="true" />
                  </Menu.RadioItemIndicator>
                </Menu.RadioItem>
                {providers.map((entry) => (
                  <Menu.RadioItem key={entry.id} value={entry.id} className={MENU_ITEM_CLASS}>
                    <ProviderLogo provider={entry.id} name={entry.name} size={14} />
                    <span className="flex-1">{entry.name}</span>
                    <span className="text-muted-foreground">{entry.count}</span>
                    <Menu.RadioItemIndicator>
                      <Check size={14} aria-hidden="true" />
                    </Menu.RadioItemIndicator>
                  </Menu.RadioItem>
                ))}
              </Menu.RadioGroup>
            </Menu.Popup>
          </Menu.Positioner>
        </Menu.Portal>
      </Menu.Root>
    </div>
  );
}
