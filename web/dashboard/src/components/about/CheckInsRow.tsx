import { toast } from "sonner";
import { CHECK_IN_CHOICES, checkInFor, withCheckIn } from "@lumaro/core";
import { t } from "@lumaro/localization";
import { useAgentConfig, useAgentConfigWriter } from "../../hooks/platform";
import { configWriteFailureText } from "../../lib/config/write-failure";

const LABELS = {
  off: "profile.checkIn.off",
  sometimes: "profile.checkIn.sometimes",
  often: "profile.checkIn.often",
  daily: "profile.checkIn.daily",
} as const;

/** "Check-ins": how often the agent checks in on its own, written into the heartbeat. */
export function CheckInsRow() {
  const config = useAgentConfig();
  const writer = useAgentConfigWriter();
  const heartbeat = config.data?.heartbeat;
  const current = heartbeat === undefined ? null : checkInFor(heartbeat);
  return (
    <div className="grid gap-2 border-b border-border px-4 py-3" data-testid="about-check-ins">
      <span className="text-[13px] font-medium" id="about-check-ins-label">
        {t("profile.checkIns")}
      </span>
      <div
        role="radiogroup"
        aria-labelledby="about-check-ins-label"
        className="grid grid-cols-4 gap-1 rounded-lg bg-muted p-1"
      >
        {CHECK_IN_CHOICES.map((id) => (
          <button
            key={id}
            type="button"
            role="radio"
            aria-checked={current === id}
            disabled={current === null || writer.isPending}
            className="rounded-md border-0 bg-transparent px-1.5 py-1 text-[12px] text-inherit enabled:cursor-pointer disabled:opacity-60 aria-checked:bg-background aria-checked:font-medium aria-checked:shadow-sm"
            onClick={() => {
              if (id === current) return;
              writer.mutate((document) => ({ ...document, heartbeat: withCheckIn(document.heartbeat, id) }), {
                onError: (error) => toast.error(configWriteFailureText(error)),
              });
            }}
          >
            {t(LABELS[id])}
          </button>
        ))}
      </div>
    </div>
  );
}
