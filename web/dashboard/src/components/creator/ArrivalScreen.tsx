import { Check } from "lucide-react";
import { t } from "@lumaro/localization";
import { BUTTON_CLASS, Spinner } from "@lumaro/ui";
import { useAccount } from "../../hooks/platform";
import type { AgentSetupStore } from "../../lib/agent-setup";
import { CreatorAvatar } from "./CreatorAvatar";
import { useArrival } from "./useArrival";

type StepState = "done" | "inProgress" | "waiting";
const STATE_LABELS = { done: "arrival.done", inProgress: "arrival.inProgress", waiting: "arrival.waiting" } as const;

/** The three steps' states: done, then the first not done in progress, the rest waiting. */
export function checklistStates(done: readonly boolean[]): StepState[] {
  const first = done.indexOf(false);
  return done.map((isDone, index) => (isDone ? "done" : index === first ? "inProgress" : "waiting"));
}

/**
 * The arrival: while the agent is created, configured with the set-up's
 * answers and started, the screen shows how far it got; the gates open the
 * conversation once the agent has been greeted.
 */
export function ArrivalScreen({
  userId,
  name,
  store,
}: {
  readonly userId: string;
  /** The name chosen in the set-up, when there is one. */
  readonly name: string | null;
  readonly store?: AgentSetupStore;
}) {
  const account = useAccount();
  const status = account.data?.status;
  const arrival = useArrival(userId, status, store);
  const failed = arrival.error !== null || status === "failed" || (account.isError && account.data === undefined);
  const shownName = name ?? t("arrival.yourAgent");
  const running = status === "running";
  const done = [running || status === "provisioning", running, running && arrival.greeted];
  const states = checklistStates(done);
  const labels = [
    t("arrival.stepProfile", { name: shownName }),
    t("arrival.stepComputer", { name: shownName }),
    t("arrival.stepReady"),
  ];

  return (
    <section
      className="mt-4 grid w-[min(380px,calc(100vw-48px))] justify-items-center gap-3 text-center"
      data-testid="arrival"
    >
      <CreatorAvatar bounce={0} listening={false} />
      <h2 className="m-0 text-[20px] font-semibold">
        {name === null ? t("arrival.starting") : t("arrival.gettingReady", { name })}
      </h2>
      {failed ? (
        <div className="grid justify-items-center gap-2" role="alert">
          <p className="m-0 text-[13px] text-destructive">{t("arrival.failed")}</p>
          <button type="button" className={BUTTON_CLASS} onClick={arrival.retry}>
            {t("common.tryAgain")}
          </button>
        </div>
      ) : (
        <>
          <p className="m-0 text-[13px] text-muted-foreground" data-testid="arrival-hint">
            {t(arrival.slow ? "arrival.slow" : "arrival.hint")}
          </p>
          <ol className="m-0 grid w-full list-none gap-1.5 p-0 text-left text-[13px]" aria-label={shownName}>
            {labels.map((label, index) => (
              <li key={label} className="flex items-center gap-2" data-state={states[index]}>
                <span className="inline-grid size-4 place-items-center" aria-hidden="true">
                  {states[index] === "done" ? (
                    <Check size={14} />
                  ) : (
                    states[index] === "inProgress" && <Spinner size={12} />
                  )}
                </span>
                <span className="flex-1">{label}</span>
                <span className="text-muted-foreground">{t(STATE_LABELS[states[index]!])}</span>
              </li>
            ))}
          </ol>
          <p className="m-0 text-[12px] text-muted-foreground" role="status">
            {t("arrival.progress", { completed: done.filter(Boolean).length, total: done.length })}
          </p>
        </>
      )}
    </section>
  );
}
