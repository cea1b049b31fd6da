import { useState } from "react";
import { t } from "@lumaro/localization";
import { useAgentConfigWriter } from "../../hooks/platform";
import { configWriteFailureText } from "../../lib/config/write-failure";
import { AccountDialog } from "../account/AccountDialog";
import { EditorFields } from "./EditorFields";
import { stepChange, stepReady, type EditStep, type ProfileDraft } from "./profile-draft";

/** The dialog that edits one step of the agent's profile and saves only that change. */
export function ProfileEditor({
  step,
  title,
  initial,
  agentName,
  onClose,
}: {
  readonly step: EditStep;
  readonly title: string;
  readonly initial: ProfileDraft;
  readonly agentName: string;
  onClose(): void;
}) {
  const [draft, setDraft] = useState(initial);
  const writer = useAgentConfigWriter();
  return (
    <AccountDialog
      open
      onClose={onClose}
      title={title}
      busy={writer.isPending}
      disabled={!stepReady(step, draft)}
      error={writer.error ? configWriteFailureText(writer.error) : null}
      submitLabel={t("profile.save")}
      onSubmit={() => writer.mutate(stepChange(step, draft), { onSuccess: onClose })}
      testId="profile-editor"
    >
      <div className="grid gap-3">
        <EditorFields step={step} draft={draft} initial={initial} agentName={agentName} onChange={setDraft} />
      </div>
    </AccountDialog>
  );
}
