/** One skill: what it is, where it comes from, its text, and adding or deleting it. */
import { Dialog } from "@base-ui/react/dialog";
import { t } from "@lumaro/localization";
import { BACKDROP_CLASS, BUTTON_CLASS, DIALOG_TITLE_CLASS, Spinner, StatePlaceholder, dialogClass } from "@lumaro/ui";
import { errorText } from "@lumaro/core";
import { FormattedText } from "../chat/FormattedText";
import { useSkillChanges, useSkillDetail } from "./useSkills";

const COMMIT_SHOWN = 12;

export function SkillDetailDialog({ id, onClose }: { id: string; onClose(): void }) {
  const detail = useSkillDetail(id);
  const changes = useSkillChanges();
  const skill = detail.data;
  const busy = changes.install.isPending || changes.uninstall.isPending;
  const act = () => {
    if (!skill) return;
    const change = skill.installed ? changes.uninstall : changes.install;
    change.mutate({ id: skill.id, name: skill.name }, { onSuccess: onClose });
  };
  return (
    <Dialog.Root open onOpenChange={(open) => !open && onClose()}>
      <Dialog.Portal>
        <Dialog.Backdrop className={BACKDROP_CLASS} />
        <Dialog.Popup className={dialogClass("w-[min(560px,calc(100vw-32px))]")} data-testid="skill-dialog">
          <Dialog.Title className={DIALOG_TITLE_CLASS}>{skill?.name || t("skills.dialog.fallbackTitle")}</Dialog.Title>
          {detail.isPending && <Spinner size={16} />}
          {detail.isError && (
            <StatePlaceholder
              alert
              title={t("skills.loadFailed")}
              detail={errorText(detail.error)}
              actionLabel={t("common.tryAgain")}
              onAction={() => void detail.refetch()}
            />
          )}
          {skill && (
            <>
              {skill.description && <p className="m-0 mb-2 text-[13px]">{skill.description}</p>}
              <p className="m-0 mb-3 text-[12px] text-muted-foreground">
                {skill.source} · {t("skills.dialog.version", { version: skill.commit_sha.slice(0, COMMIT_SHOWN) })}
              </p>
              <div className="mb-4 max-h-[50vh] overflow-y-auto rounded-lg border border-border p-3 text-[13px]">
                <FormattedText text={skill.markdown} textClass="text-[13px]" />
              </div>
              <div className="flex justify-end">
                <button type="button" className={BUTTON_CLASS} disabled={busy} onClick={act}>
                  {t(skill.installed ? "skills.delete" : "skills.add.submit")}
                </button>
              </div>
            </>
          )}
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
