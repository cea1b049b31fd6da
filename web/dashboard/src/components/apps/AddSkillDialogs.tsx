/** The dialogs that add a skill from GitHub and a skill source. */
import { Dialog } from "@base-ui/react/dialog";
import { useState, type FormEvent, type ReactNode } from "react";
import { toast } from "sonner";
import type { AddSkillSourceInput, SkillSource } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { BACKDROP_CLASS, BUTTON_CLASS, DIALOG_TITLE_CLASS, dialogClass } from "@lumaro/ui";
import { addFailure, skillNameOf, useSkillChanges } from "./useSkills";

const FIELD_CLASS = "w-full rounded-lg border border-border bg-transparent px-2.5 py-1.5 text-[13px]";
const LABEL_CLASS = "grid gap-1 text-[13px] font-medium";

/** The source a filled-in form asks for: blanks left out, one folder a line. */
export function sourceRequest(fields: { repository: string; name: string; ref: string; folders: string }) {
  const paths = fields.folders
    .split("\n")
    .map((line) => line.trim())
    .filter((line) => line !== "");
  const input: { -readonly [K in keyof AddSkillSourceInput]: AddSkillSourceInput[K] } = {
    repository: fields.repository.trim(),
  };
  if (fields.name.trim() !== "") input.name = fields.name.trim();
  if (fields.ref.trim() !== "") input.ref = fields.ref.trim();
  if (paths.length > 0) input.paths = paths;
  return input;
}

function FormDialog({
  title,
  testId,
  error,
  busy,
  submitLabel,
  onSubmit,
  onClose,
  children,
}: {
  title: string;
  testId: string;
  error: string | null;
  busy: boolean;
  submitLabel: string;
  onSubmit(): void;
  onClose(): void;
  children: ReactNode;
}) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  return (
    <Dialog.Root open onOpenChange={(open) => !open && onClose()}>
      <Dialog.Portal>
        <Dialog.Backdrop className={BACKDROP_CLASS} />
        <Dialog.Popup className={dialogClass("w-[min(480px,calc(100vw-32px))]")} data-testid={testId}>
          <Dialog.Title className={DIALOG_TITLE_CLASS}>{title}</Dialog.Title>
          <form className="grid gap-3" onSubmit={submit} noValidate>
            {children}
            {error !== null && (
              <p role="alert" className="m-0 text-[12px] text-destructive">
                {error}
              </p>
            )}
            <div className="flex justify-end">
              <button type="submit" className={BUTTON_CLASS} disabled={busy}>
                {submitLabel}
              </button>
            </div>
          </form>
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

export function AddSkillDialog({ onClose, onAdded }: { onClose(): void; onAdded(): void }) {
  const [text, setText] = useState("");
  const [error, setError] = useState<string | null>(null);
  const { install } = useSkillChanges();
  const submit = () => {
    const id = text.trim();
    if (id === "") return;
    install.mutate(
      { id, name: skillNameOf(id) },
      {
        onSuccess: onAdded,
        onError: (failure) => setError(addFailure(failure, t("skills.add.failed"))),
      },
    );
  };
  return (
    <FormDialog
      title={t("apps.add.skillTitle")}
      testId="add-skill"
      error={error}
      busy={install.isPending || text.trim() === ""}
      submitLabel={t("skills.add.submit")}
      onSubmit={submit}
      onClose={onClose}
    >
      <label className={LABEL_CLASS}>
        {t("skills.add.field")}
        <input className={FIELD_CLASS} value={text} onChange={(event) => setText(event.target.value)} />
        <span className="text-[12px] font-normal text-muted-foreground">{t("skills.add.hint")}</span>
      </label>
    </FormDialog>
  );
}

export function AddSourceDialog({ onClose, onAdded }: { onClose(): void; onAdded(source: SkillSource): void }) {
  const [fields, setFields] = useState({ repository: "", name: "", ref: "", folders: "" });
  const [error, setError] = useState<string | null>(null);
  const { addSource } = useSkillChanges();
  const submit = () =>
    addSource.mutate(sourceRequest(fields), {
      onSuccess: onAdded,
      onError: (failure) => {
        const message = addFailure(failure, t("skills.source.addFailed"));
        setError(message);
        toast.error(message);
      },
    });
  const field = (key: keyof typeof fields, label: string, multiline = false) => (
    <label className={LABEL_CLASS}>
      {label}
      {multiline ? (
        <textarea
          className={FIELD_CLASS}
          rows={3}
          value={fields[key]}
          onChange={(event) => setFields({ ...fields, [key]: event.target.value })}
        />
      ) : (
        <input
          className={FIELD_CLASS}
          value={fields[key]}
          onChange={(event) => setFields({ ...fields, [key]: event.target.value })}
        />
      )}
    </label>
  );
  return (
    <FormDialog
      title={t("apps.add.sourceTitle")}
      testId="add-skill-source"
      error={error}
      busy={addSource.isPending || fields.repository.trim() === ""}
      submitLabel={t("skills.source.add")}
      onSubmit={submit}
      onClose={onClose}
    >
      {field("repository", t("skills.source.repository"))}
      {field("name", t("skills.source.name"))}
      {field("ref", t("skills.source.ref"))}
      {field("folders", t("skills.source.folders"), true)}
    </FormDialog>
  );
}
