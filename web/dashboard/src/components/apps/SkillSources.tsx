/** The skill sources: the list of public repositories added, or the skills of one of them. */
import { useState } from "react";
import type { SkillSource } from "@lumaro/client";
import { errorText } from "@lumaro/core";
import { t } from "@lumaro/localization";
import { ConfirmDialog, SECONDARY_BUTTON_CLASS, StatePlaceholder } from "@lumaro/ui";
import { ClientLink } from "../../application/use-navigation";
import { ListSkeleton } from "../permissions/SettingsPage";
import { SkillPageList } from "./SkillRows";
import { useSkillChanges, useSkillSources, useSourceSkills } from "./useSkills";

export const sourcePage = (id: string) => `/apps/skills?source=${encodeURIComponent(id)}`;

export function SkillSources({ search, source }: { search: string; source: string | null }) {
  const sources = useSkillSources();
  if (sources.isPending) return <ListSkeleton rows={3} />;
  if (sources.isError)
    return (
      <StatePlaceholder
        alert
        title={t("skills.sourcesFailed")}
        detail={errorText(sources.error)}
        actionLabel={t("common.tryAgain")}
        onAction={() => void sources.refetch()}
      />
    );
  if (source !== null) {
    const found = sources.data.find((candidate) => candidate.id === source);
    return (
      <>
        <ClientLink href="/apps?tab=skills" className="mb-3 inline-block text-[12px]">
          {t("skills.allSources")}
        </ClientLink>
        {found ? (
          <SourceSkills key={found.id} source={found} search={search} />
        ) : (
          <StatePlaceholder title={t("skills.sourceNotFound")} />
        )}
      </>
    );
  }
  const needle = search.toLowerCase();
  const shown = sources.data.filter((candidate) =>
    `${candidate.name}\n${candidate.repository}`.toLowerCase().includes(needle),
  );
  if (shown.length === 0) return <StatePlaceholder title={t("skills.noSources")} />;
  return (
    <ul
      className="m-0 list-none divide-y divide-border rounded-xl border border-border p-0"
      data-testid="skill-sources"
    >
      {shown.map((candidate) => (
        <SourceRow key={candidate.id} source={candidate} />
      ))}
    </ul>
  );
}

function SourceSkills({ source, search }: { source: SkillSource; search: string }) {
  const [paged, setPaged] = useState({ search, page: 0 });
  const page = paged.search === search ? paged.page : 0;
  const skills = useSourceSkills(source.id, search, page);
  return (
    <>
      <h2 className="mx-0 mt-0 mb-2 text-[15px] font-semibold">{source.name}</h2>
      <SkillPageList query={skills} page={page} onPage={(next) => setPaged({ search, page: next })} fromSource />
    </>
  );
}

function SourceRow({ source }: { source: SkillSource }) {
  const { removeSource } = useSkillChanges();
  const [confirming, setConfirming] = useState(false);
  return (
    <li className="flex items-center gap-3 px-3 py-2.5" data-source={source.id}>
      <ClientLink href={sourcePage(source.id)} className="min-w-0 flex-1 text-inherit no-underline">
        <div className="text-[13px] font-medium">{source.name}</div>
        <div className="text-[12px] text-muted-foreground">{source.repository}</div>
      </ClientLink>
      <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={() => setConfirming(true)}>
        {t("skills.deleteSource")}
      </button>
      <ConfirmDialog
        open={confirming}
        title={t("apps.deleteConfirm", { name: source.name })}
        detail={t("skills.deleteSourceDetail")}
        cancelLabel={t("common.cancel")}
        confirmLabel={removeSource.isPending ? t("apps.deleting") : t("apps.delete")}
        confirmDisabled={removeSource.isPending}
        onConfirm={() => removeSource.mutate(source.id, { onSuccess: () => setConfirming(false) })}
        onCancel={() => setConfirming(false)}
      />
    </li>
  );
}
