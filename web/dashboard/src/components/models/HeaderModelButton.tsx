import { ChevronDown } from "lucide-react";
import { toast } from "sonner";
import { ProblemError } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { useModelOption, useSetModel } from "../../hooks/models";
import type { Model } from "../../lib/models/catalog";
import { ModelPicker } from "./ModelPicker";
import { ProviderLogo } from "./ProviderLogo";

/** Switches the agent's model and says how it went. */
export function useModelChoice(current: Model | undefined) {
  const { setModel, isPending } = useSetModel();
  function choose(model: Model) {
    if (current === undefined || model.id === current.id) return;
    setModel(model.id, {
      onSuccess: () =>
        toast.success(t("chat.model.switched", { model: model.label }), {
          description: t("chat.model.nextMessage"),
        }),
      onError: (error) =>
        toast.error(
          error instanceof ProblemError && error.code === "model.unknown"
            ? t("chat.model.unavailable", { model: model.label })
            : t("chat.model.switchFailed"),
        ),
    });
  }
  return { choose, isPending };
}

/** The conversation header's model button; absent until the current model is known. */
export function HeaderModelButton({ modelId }: { readonly modelId: string | undefined }) {
  const current = useModelOption(modelId);
  const { choose } = useModelChoice(current);
  if (current === undefined) return null;
  return (
    <ModelPicker
      value={current.id}
      onSelect={choose}
      trigger={
        <button
          type="button"
          className="flex min-w-0 cursor-pointer items-center gap-1.5 rounded-lg border-0 bg-transparent px-2 py-1 text-[12px] text-muted-foreground hover:bg-accent"
          aria-label={t("chat.header.model", { model: current.label })}
          data-testid="chat-header-model"
        >
          <ProviderLogo provider={current.provider} name={current.provider_name} size={14} />
          <span className="truncate">{current.label}</span>
          <ChevronDown size={12} aria-hidden="true" />
        </button>
      }
    />
  );
}
