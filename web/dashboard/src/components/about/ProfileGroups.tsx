import { ChevronRight } from "lucide-react";
import type { ReactNode } from "react";
import { t } from "@lumaro/localization";
import { OnOffSwitch } from "@lumaro/ui";
import { ClientLink, useRouter } from "../../application/use-navigation";
import { useOnboardingCatalog } from "../../hooks/onboarding";
import type { AgentConfig } from "../../lib/config/agent-config";
import { usePauseAgent } from "../agent/usePauseAgent";
import { CheckInsRow } from "./CheckInsRow";
import type { EditStep } from "./profile-draft";
import { ThinkingRow } from "./ThinkingRow";

const ROW_CLASS =
  "flex w-full items-center gap-3 border-0 border-b border-border bg-transparent px-4 py-3 text-left text-[13px] text-inherit no-underline last:border-b-0 enabled:cursor-pointer hover:bg-accent";

function Group({ label, children }: { readonly label: string; readonly children: ReactNode }) {
  return (
    <section aria-label={label} className="overflow-hidden rounded-xl border border-border">
      <h3 className="m-0 border-b border-border px-4 py-2 text-[12px] font-semibold text-muted-foreground">{label}</h3>
      {children}
    </section>
  );
}

function EditRow({ title, value, onEdit, testId }: { title: string; value: string; onEdit(): void; testId: string }) {
  return (
    <button type="button" className={ROW_CLASS} onClick={onEdit} data-testid={testId}>
      <span className="flex-none font-medium">{title}</span>
      <span className="min-w-0 flex-1 truncate text-right text-muted-foreground">{value}</span>
      <ChevronRight size={14} aria-hidden="true" />
    </button>
  );
}

function LinkRow({ href, title }: { readonly href: string; readonly title: string }) {
  return (
    <ClientLink href={href} className={ROW_CLASS}>
      <span className="flex-1 font-medium">{title}</span>
      <ChevronRight size={14} aria-hidden="true" />
    </ClientLink>
  );
}

function PauseRow({ name }: { readonly name: string }) {
  const { push } = useRouter();
  const pause = usePauseAgent(push);
  return (
    <div className="flex items-center gap-3 border-b border-border px-4 py-3 text-[13px]">
      <span className="grid flex-1 gap-0.5">
        <span className="font-medium" id="about-pause-label">
          {t("profile.pause")}
        </span>
        <span className="text-[12px] text-muted-foreground">{t("profile.pauseDetail", { name })}</span>
      </span>
      <OnOffSwitch
        aria-labelledby="about-pause-label"
        checked={pause.paused === true}
        disabled={pause.paused === null || pause.changing}
        onChange={() => pause.toggle()}
        data-testid="about-pause"
      />
      {pause.dialog}
    </div>
  );
}

/** The first line of the standing instructions, trimmed. */
const firstLine = (text: string) => text.trim().split("\n")[0]!.trim();

/** The about panel's three groups: who the agent is, how it works, and what it can use. */
export function ProfileGroups({
  config,
  name,
  onEdit,
}: {
  readonly config: AgentConfig;
  readonly name: string;
  onEdit(step: EditStep, title: string): void;
}) {
  const catalog = useOnboardingCatalog().data;
  const { agent, user } = config;
  const vibe = catalog?.vibes.find((entry) => entry.id === agent.vibe)?.name;
  const personality = vibe ?? (agent.vibe === "" && agent.personality.trim() !== "" ? t("profile.ownWords") : "");
  const focus = catalog?.focuses.find((entry) => entry.id === agent.role)?.name ?? "";
  const instructions = firstLine(user.about);
  const rows: [EditStep, string, string][] = [
    ["name", t("profile.name"), agent.name],
    ["personality", t("profile.personality"), personality],
    ["focus", t("profile.focus"), focus],
    ["instructions", t("profile.instructions"), instructions || t("profile.instructionsHint", { name })],
    ["you", t("profile.callsYou", { name }), user.name],
  ];
  return (
    <>
      <Group label={t("profile.identity")}>
        {rows.map(([step, title, value]) => (
          <EditRow key={step} title={title} value={value} onEdit={() => onEdit(step, title)} testId={`about-${step}`} />
        ))}
      </Group>
      <Group label={t("profile.howWorks", { name })}>
        <PauseRow name={name} />
        <CheckInsRow />
        <LinkRow href="/config/notifications" title={t("profile.quietHours")} />
        <ThinkingRow />
      </Group>
      <Group label={t("profile.canUse", { name })}>
        <LinkRow href="/config/permissions" title={t("profile.permissions")} />
        <LinkRow href="/config/sign-ins" title={t("profile.signIns")} />
        <LinkRow href="/config/memory" title={t("profile.memory")} />
        <LinkRow href="/apps" title={t("profile.apps")} />
      </Group>
    </>
  );
}
