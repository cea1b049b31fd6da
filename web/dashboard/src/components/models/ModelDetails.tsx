import { Check, Minus } from "lucide-react";
import { t } from "@lumaro/localization";
import {
  MODEL_CAPABILITIES,
  formatContext,
  formatContextPages,
  formatModelCost,
  type Model,
} from "../../lib/models/catalog";
import { ProviderLogo } from "./ProviderLogo";

/** What the highlighted model is: its maker, abilities, memory and cost. */
export function ModelDetails({ model, current }: { readonly model: Model | undefined; readonly current: boolean }) {
  return (
    <aside
      aria-live="polite"
      className="grid w-[15rem] flex-none content-start gap-2 border-l border-border p-3 text-[13px]"
      data-testid="model-details"
    >
      {model !== undefined && (
        <>
          <span className="flex items-center gap-2 text-[12px] text-muted-foreground">
            <ProviderLogo provider={model.provider} name={model.provider_name} size={14} />
            {model.provider_name}
            {current && <span className="ml-auto font-medium text-foreground">{t("web.models.inUse")}</span>}
          </span>
          <h3 className="m-0 text-[15px] font-semibold">{model.label}</h3>
          {model.name !== model.label && <p className="m-0 text-[12px] text-muted-foreground">{model.name}</p>}
          {model.description !== "" && <p className="m-0">{model.description}</p>}
          <ul className="m-0 grid list-none gap-1 p-0">
            {MODEL_CAPABILITIES.map((capability) => {
              const has = model.capabilities[capability.key];
              return (
                <li key={capability.key} className={`flex items-center gap-1.5 ${has ? "" : "text-muted-foreground"}`}>
                  {has ? <Check size={13} aria-hidden="true" /> : <Minus size={13} aria-hidden="true" />}
                  {t(has ? capability.label : capability.missing)}
                </li>
              );
            })}
          </ul>
          <p className="m-0">
            <span className="text-muted-foreground">{t("web.models.keepsInMind")}</span>{" "}
            {formatContext(model.context_length)} · {formatContextPages(model.context_length)}
          </p>
          <p className="m-0">
            <span className="text-muted-foreground">{t("web.models.eachMessage")}</span> {formatModelCost(model)}
          </p>
        </>
      )}
    </aside>
  );
}
