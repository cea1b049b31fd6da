import { t, useLocale } from "@lumaro/localization";
import { DRAG_REGION_ATTRIBUTE } from "../desktop/window-gesture";
import { TITLEBAR_CLASS, WORDMARK_CLASS } from "../gate-classes";
import type { AppearanceSnapshot } from "./store";

const NOTE_CLASS = "m-0 max-w-[28rem] text-center text-[14px]";

/** Stands in for the application until the appearance is known. */
export function AppearanceGate({ snapshot, onRetry }: { snapshot: AppearanceSnapshot; onRetry: () => void }) {
  useLocale();
  const failed = snapshot.phase === "error";
  return (
    <main
      className="flex h-full flex-col items-center justify-center gap-3 bg-background text-foreground select-none"
      aria-busy={!failed}
    >
      <div className={TITLEBAR_CLASS} {...{ [DRAG_REGION_ATTRIBUTE]: "" }} />
      <h1 className={WORDMARK_CLASS}>Lumaro</h1>
      {failed ? (
        <>
          <p className={`${NOTE_CLASS} text-destructive`} role="alert">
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
        <p className={`${NOTE_CLASS} text-muted-foreground`} role="status">
          {t("desktop.appearance.opening")}
        </p>
      )}
    </main>
  );
}
