/** The Ask / Allow / Never choice of one permission row. */
import type { PermissionEffect } from "@lumaro/client";
import { t } from "@lumaro/localization";

export const EFFECTS: readonly PermissionEffect[] = ["ask", "allow", "deny"];

export function effectWord(effect: PermissionEffect): string {
  return t(effect === "deny" ? "permissions.effect.never" : `permissions.effect.${effect}`);
}

export function EffectControl({
  value,
  label,
  disabled,
  onChoose,
}: {
  value: PermissionEffect;
  label: string;
  disabled: boolean;
  onChoose(effect: PermissionEffect): void;
}) {
  return (
    <div
      role="radiogroup"
      aria-label={t("permissions.effectFor", { label })}
      className="flex flex-none rounded-lg border border-border p-0.5"
    >
      {EFFECTS.map((effect) => (
        <button
          key={effect}
          type="button"
          role="radio"
          aria-checked={value === effect}
          disabled={disabled}
          data-effect={effect}
          onClick={() => effect !== value && onChoose(effect)}
          className={`cursor-pointer rounded-md border-0 px-2.5 py-1 text-[12px] font-medium disabled:cursor-default disabled:opacity-50 ${
            value === effect
              ? effect === "deny"
                ? "bg-destructive text-white"
                : "bg-primary text-primary-foreground"
              : "bg-transparent text-inherit"
          }`}
        >
          {effectWord(effect)}
        </button>
      ))}
    </div>
  );
}
