import { t, useLocale } from "@lumaro/localization";
import { DRAG_REGION_ATTRIBUTE } from "../desktop/window-gesture";
import { START_NOTE_CLASS, START_SCREEN_CLASS, TITLEBAR_CLASS, WORDMARK_CLASS } from "../gate-classes";
import type { AppearanceSnapshot } from "./store";

/** Stands in for the application until the appearance is known. */
export function AppearanceGate({ snapshot, onRetry }: { snapshot: AppearanceSnapshot; onRetry: () => void }) {
  useLocale();
  const failed = snapshot.phase === "error";
  return (
    <main className={START_SCREEN_CLASS} aria-busy={!failed}>
      <div className={TITLEBAR_CLASS} {...{ [DRAG_REGION_ATTRIBUTE]: "" }} />
      <h1 className={WORDMARK_CLASS}>Lumaro</h1>
      {failed ? (
        <>
          <p className={`${START_NOTE_CLASS} text-destructive`} role="alert">
            {snapshot.errorKey ? t(snapshot.errorKey) : snapshot.error}
          </p>
          <button
            type="button"
            className="cursor-pointer rounded-[calc(var(--radius)/2)] border border-border bg-primary px-4 py-1.5 text-[14px] text-primary-foreground focus-visible:outline-3 focus-visible:outline-offset-2 focus-visible:outline-ring"
            onClick={onRetry}
          >
            {t("common.tryAgain")}
          </button>
        </>
      ) : (
        <p className={`${START_NOTE_CLASS} text-muted-foreground`} role="status">
          {t("desktop.appearance.opening")}
        </p>
      )}
    </main>
  );
}
