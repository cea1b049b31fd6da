/** A page of listed skills: each opens its dialog, or its website when it lives elsewhere, and can be added. */
import { useState } from "react";
import type { Skill, SkillPage } from "@lumaro/client";
import { errorText } from "@lumaro/core";
import { t } from "@lumaro/localization";
import { SECONDARY_BUTTON_CLASS, StatePlaceholder } from "@lumaro/ui";
import { useApplicationRuntime } from "../../application/runtime";
import { ListSkeleton } from "../permissions/SettingsPage";
import { SkillDetailDialog } from "./SkillDetailDialog";
import { useSkillChanges } from "./useSkills";

interface PageQuery {
  readonly data?: SkillPage;
  readonly isPending: boolean;
  readonly isError: boolean;
  readonly error: unknown;
  refetch(): unknown;
}

export function SkillPageList({
  query,
  page,
  onPage,
  fromSource = false,
}: {
  query: PageQuery;
  page: number;
  onPage(page: number): void;
  /** Skills of a source are added by the address of their folder. */
  fromSource?: boolean;
}) {
  const [opened, setOpened] = useState<string | null>(null);
  if (query.isPending) return <ListSkeleton rows={4} />;
  if (query.isError || !query.data)
    return (
      <StatePlaceholder
        alert
        title={t("skills.loadFailed")}
        detail={errorText(query.error)}
        actionLabel={t("common.tryAgain")}
        onAction={() => void query.refetch()}
      />
    );
  const { data, has_more } = query.data;
  return (
    <>
      {data.length === 0 ? (
        <StatePlaceholder title={t("skills.noneFound")} />
      ) : (
        <ul
          className="m-0 list-none divide-y divide-border rounded-xl border border-border p-0"
          data-testid="skill-list"
        >
          {data.map((skill) => (
            <SkillRow key={skill.id} skill={skill} fromSource={fromSource} onOpen={() => setOpened(skill.id)} />
          ))}
        </ul>
      )}
      {(page > 0 || has_more) && (
        <div className="mt-3 flex items-center justify-end gap-2 text-[12px]">
          <span>{t("skills.page", { page: page + 1 })}</span>
          <button
            type="button"
            className={SECONDARY_BUTTON_CLASS}
            disabled={page === 0}
            onClick={() => onPage(page - 1)}
          >
            {t("skills.previous")}
          </button>
          {has_more && (
            <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={() => onPage(page + 1)}>
              {t("skills.next")}
            </button>
          )}
        </div>
      )}
      {opened !== null && <SkillDetailDialog id={opened} onClose={() => setOpened(null)} />}
    </>
  );
}

function SkillRow({ skill, fromSource, onOpen }: { skill: Skill; fromSource: boolean; onOpen(): void }) {
  const runtime = useApplicationRuntime();
  const { install } = useSkillChanges();
  const external = skill.installation === "external";
  const open = external ? () => void runtime.openExternal(skill.url) : onOpen;
  return (
    <li className="flex items-center gap-3 px-3 py-2.5" data-skill={skill.id}>
      <button
        type="button"
        className="min-w-0 flex-1 cursor-pointer border-0 bg-transparent p-0 text-left text-inherit"
        onClick={open}
      >
        <span className="block text-[13px] font-medium">{skill.name}</span>
        <span className="block truncate text-[12px] text-muted-foreground">{skill.description ?? skill.source}</span>
      </button>
      {external && (
        <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={open}>
          {t("skills.openWebsite")}
        </button>
      )}
      {skill.installation === "github" && !skill.installed && (
        <button
          type="button"
          className={SECONDARY_BUTTON_CLASS}
          aria-label={t("skills.addNamed", { name: skill.name })}
          disabled={install.isPending}
          onClick={() => install.mutate({ id: fromSource ? skill.install_url : skill.id, name: skill.name })}
        >
          {t("skills.add")}
        </button>
      )}
      {skill.installed && <span className="text-[12px] text-muted-foreground">{t("skills.addedLabel")}</span>}
    </li>
  );
}
