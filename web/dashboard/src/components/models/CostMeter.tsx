import { t } from "@lumaro/localization";

/** "Included", or four dots of which the first `level` are filled. */
export function CostMeter({ level }: { readonly level: number }) {
  if (level === 0) return <span className="text-[11px] text-muted-foreground">{t("web.models.included")}</span>;
  return (
    <span className="flex gap-0.5" aria-hidden="true" data-testid="cost-meter" data-level={level}>
      {[1, 2, 3, 4].map((dot) => (
        <span key={dot} className={`size-1.5 rounded-full ${dot <= level ? "bg-foreground" : "bg-muted"}`} />
      ))}
    </span>
  );
}
