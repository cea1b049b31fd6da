import { useEffect, useState } from "react";
import { formatElapsed } from "../../../lib/chat/time-texts";

const TICK_MS = 1000;

/** The line under the thread while the agent works: pulsing dots, what it does, and for how long. */
export function RunStatusLine({
  text,
  startedAt,
  hidden,
}: {
  text: string;
  startedAt: number | null;
  hidden: boolean;
}) {
  const [shownAt] = useState(() => Date.now());
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), TICK_MS);
    return () => clearInterval(timer);
  }, []);
  return (
    <div
      className="flex items-center gap-2 text-[13px] text-muted-foreground"
      role="status"
      data-testid="run-status-line"
    >
      <span className="flex gap-1" aria-hidden="true">
        {[0, 400, 800].map((delay) => (
          <span
            key={delay}
            className="size-1.5 animate-step-pulse rounded-full bg-current"
            style={{ animationDelay: `${delay}ms` }}
          />
        ))}
      </span>
      <span className={hidden ? "sr-only" : undefined}>{text}</span>
      <span className="tabular-nums" data-testid="run-elapsed">
        {formatElapsed(now - (startedAt ?? shownAt))}
      </span>
    </div>
  );
}
