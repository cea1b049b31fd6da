/** The Skills tab: the skills added, then the directory by popularity or by source. */
import { useDeferredValue, useState } from "react";
import type { InstalledSkill } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { OnOffSwitch } from "@lumaro/ui";
import { useRouter, useSearchParams } from "../../application/use-navigation";
import { RowGroup } from "../permissions/SettingsPage";
import { ShowMoreRow } from "./AppParts";
import { SearchField } from "./SearchField";
import { SkillPageList } from "./SkillRows";
import { SkillSources } from "./SkillSources";
import { useInstalledSkills, useSkillChanges, useSkillsPage, type SkillsView } from "./useSkills";

const VISIBLE_ADDED = 6;
const COLLECTIONS = [
  { view: "trending", label: "skills.tab.trending" },
  { view: "all-time", label: "skills.tab.popular" },
  { view: "sources", label: "skills.tab.sources" },
] as const;
type Collection = (typeof COLLECTIONS)[number]["view"];

/** Whether a skill's name, source or description contains the text, ignoring case. */
export function skillMatches(skill: InstalledSkill, search: string): boolean {
  const haystack = `${skill.name}\n${skill.source}\n${skill.description ?? ""}`.toLowerCase();
  return haystack.includes(search.toLowerCase());
}

export function SkillsDirectory() {
  const router = useRouter();
  const source = useSearchParams().get("source");
  const [text, setText] = useState("");
  const search = useDeferredValue(text).trim();
  const [chosen, setChosen] = useState<Collection>("trending");
  const collection = source !== null ? "sources" : chosen;
  return (
    <div data-testid="skills-directory">
      <SearchField label={t("skills.search")} value={text} onChange={setText} />
      <AddedSkills search={search} />
      <div role="tablist" aria-label={t("skills.collections")} className="mb-3 flex gap-1">
        {COLLECTIONS.map(({ view, label }) => (
          <button
            key={view}
            type="button"
            role="tab"
            aria-selected={collection === view}
            className={`cursor-pointer rounded-full border border-border px-3 py-1 text-[12px] ${
              collection === view ? "bg-accent font-semibold" : "bg-transparent"
            }`}
            onClick={() => {
              setChosen(view);
              if (source !== null) router.replace("/apps?tab=skills");
            }}
          >
            {t(label)}
          </button>
        ))}
      </div>
      {collection === "sources" ? (
        <SkillSources search={search} source={source} />
      ) : (
        <SkillsPages key={`${collection}\n${search}`} view={collection} search={search} />
      )}
    </div>
  );
}

/** A directory view, from its first page: a new view or search starts again there. */
function SkillsPages({ view, search }: { view: SkillsView; search: string }) {
  const [page, setPage] = useState(0);
  return <SkillPageList query={useSkillsPage(view, search, page)} page={page} onPage={setPage} />;
}

function AddedSkills({ search }: { search: string }) {
  const installed = useInstalledSkills();
  const { setEnabled } = useSkillChanges();
  const [all, setAll] = useState(false);
  const matching = (installed.data ?? []).filter((skill) => skillMatches(skill, search));
  if (matching.length === 0) return null;
  const shown = all ? matching : matching.slice(0, VISIBLE_ADDED);
  return (
    <RowGroup title={t("skills.addedSection")} testId="added-skills">
      {shown.map((skill) => (
        <li key={skill.id} className="flex items-center gap-3 px-3 py-2.5" data-skill={skill.id}>
          <div className="min-w-0 flex-1">
            <div className="text-[13px] font-medium">{skill.name}</div>
            <div className="truncate text-[12px] text-muted-foreground">{skill.description ?? skill.source}</div>
          </div>
          <OnOffSwitch
            aria-label={t("skills.use", { name: skill.name })}
            checked={skill.enabled}
            disabled={setEnabled.isPending}
            onChange={(enabled) => setEnabled.mutate({ id: skill.id, enabled })}
          />
        </li>
      ))}
      <ShowMoreRow hidden={!all && matching.length > VISIBLE_ADDED} onShow={() => setAll(true)} />
    </RowGroup>
  );
}
