import { useState } from "react";
import { t } from "@lumaro/localization";
import { SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import { useAgentConfig } from "../../hooks/platform";
import { agentDisplayName } from "../agent/usePauseAgent";
import { GoodbyeButton } from "./GoodbyeButton";
import { draftOf, type EditStep } from "./profile-draft";
import { ProfileEditor } from "./ProfileEditor";
import { ProfileGroups } from "./ProfileGroups";

function ListSkeleton() {
  return (
    <div className="overflow-hidden rounded-xl border border-border" aria-hidden="true">
      {[0, 1, 2, 3].map((row) => (
        <div key={row} className="border-b border-border px-4 py-3 last:border-b-0">
          <div className="h-3.5 w-2/3 animate-pulse rounded bg-muted motion-reduce:animate-none" />
        </div>
      ))}
    </div>
  );
}

/** The about tab of the side panel: who the agent is, how it works, what it can use, and deleting it. */
export function AboutPanel() {
  const config = useAgentConfig();
  const [editing, setEditing] = useState<{ step: EditStep; title: string } | null>(null);
  let body;
  if (config.data !== undefined) {
    const name = agentDisplayName(config.data);
    body = (
      <>
        <ProfileGroups config={config.data} name={name} onEdit={(step, title) => setEditing({ step, title })} />
        <GoodbyeButton name={name} />
        {editing && (
          <ProfileEditor
            step={editing.step}
            title={editing.title}
            initial={draftOf(config.data)}
            agentName={name}
            onClose={() => setEditing(null)}
          />
        )}
      </>
    );
  } else if (config.isError) {
    body = (
      <div className="grid justify-items-center gap-2 py-6 text-center" role="alert">
        <p className="m-0 text-[14px] font-medium">{t("profile.loadFailedTitle")}</p>
        <p className="m-0 text-[13px] text-muted-foreground">{t("profile.loadFailedDetail")}</p>
        <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={() => void config.refetch()}>
          {t("common.tryAgain")}
        </button>
      </div>
    );
  } else {
    body = (
      <>
        <ListSkeleton />
        <ListSkeleton />
      </>
    );
  }
  return (
    <div className="grid content-start gap-4 p-4" data-testid="about-panel">
      {body}
    </div>
  );
}
