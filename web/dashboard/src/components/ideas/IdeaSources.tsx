import { Fragment } from "react";
import type { Idea } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { useSidePanel } from "../../application/SidePanelWorkspace";
import { useRouter } from "../../application/use-navigation";
import { sourceTarget } from "../../lib/ideas/view";

/** "Why this idea": where it came from, each source leading to its goal or message where it can. */
export function IdeaSources({ idea }: { idea: Idea }) {
  const panel = useSidePanel();
  const navigation = useRouter();
  if (idea.sources.length === 0) return null;
  return (
    <p className="m-0 text-[12px] text-muted-foreground" aria-label={t("ideas.why")}>
      {idea.sources.map((source, index) => {
        const target = sourceTarget(source);
        const separator = index > 0 ? " · " : "";
        if (target === null) return <Fragment key={index}>{separator + source.label}</Fragment>;
        return (
          <Fragment key={index}>
            {separator}
            <button
              type="button"
              className="cursor-pointer border-0 bg-transparent p-0 text-inherit underline"
              onClick={() =>
                target.kind === "goal"
                  ? panel.showItem({ kind: "goal", id: target.goalId })
                  : navigation.push(target.route)
              }
            >
              {source.label}
            </button>
          </Fragment>
        );
      })}
    </p>
  );
}
