import { useEffect, useState } from "react";

/** How long the avatar bounces after a suggestion or a choice. */
export const BOUNCE_MS = 600;

/** The agent's face beside the creator's question: it bounces on `bounce` changes and listens while the user types. */
export function CreatorAvatar({ bounce, listening }: { readonly bounce: number; readonly listening: boolean }) {
  const [bouncing, setBouncing] = useState(false);
  useEffect(() => {
    if (bounce === 0) return;
    setBouncing(true);
    const timer = window.setTimeout(() => setBouncing(false), BOUNCE_MS);
    return () => window.clearTimeout(timer);
  }, [bounce]);
  return (
    <span
      aria-hidden="true"
      data-testid="creator-avatar"
      data-bouncing={bouncing || undefined}
      data-listening={listening || undefined}
      className="relative inline-grid size-14 flex-none place-items-center rounded-full bg-primary text-primary-foreground data-bouncing:animate-bounce motion-reduce:animate-none data-listening:ring-4 data-listening:ring-ring/40"
    >
      <span className="flex gap-2">
        <span className="size-2 rounded-full bg-current" />
        <span className="size-2 rounded-full bg-current" />
      </span>
    </span>
  );
}
