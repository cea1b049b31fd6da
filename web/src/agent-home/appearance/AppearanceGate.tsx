import { t, useLocale } from "@lumaro/localization";
import { DRAG_REGION_ATTRIBUTE } from "../desktop/window-gesture";
import "./appearance.css";
import type { AppearanceSnapshot } from "./store";

/** Stands in for the application until the appearance is known. */
export function AppearanceGate({ snapshot, onRetry }: { snapshot: AppearanceSnapshot; onRetry: () => void }) {
  useLocale();
  const failed = snapshot.phase === "error";
  return (
    <main className="appearance-gate" aria-busy={!failed}>
      <div className="appearance-gate__titlebar" {...{ [DRAG_REGION_ATTRIBUTE]: "" }} />
      <h1 className="appearance-gate__wordmark">Lumaro</h1>
      {failed ? (
        <>
          <p className="appearance-gate__error" role="alert">
            {snapshot.errorKey ? t(snapshot.errorKey) : snapshot.error}
          </p>
          <button type="button" className="appearance-gate__retry" onClick={onRetry}>
            {t("common.tryAgain")}
          </button>
        </>
      ) : (
        <p className="appearance-gate__status" role="status">
          {t("desktop.appearance.opening")}
        </p>
      )}
    </main>
  );
}
