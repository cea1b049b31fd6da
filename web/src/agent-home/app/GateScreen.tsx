import type { ReactNode } from "react";
import { t, useLocale } from "@lumaro/localization";
import { Spinner } from "@lumaro/ui";
import { DRAG_REGION_ATTRIBUTE } from "../desktop/window-gesture";
import { useGateFrame } from "./gate-context";
import "./app.css";

export interface GateScreenProps {
  /** Names the screen for tests. */
  readonly testId: string;
  readonly title?: string;
  readonly message?: string;
  /** A failure is announced as an alert. */
  readonly alert?: boolean;
  readonly busy?: boolean;
  readonly actionLabel?: string;
  onAction?(): void;
  readonly children?: ReactNode;
}

/** A whole-window screen before the workspace: the wordmark and version, and what stands in the way. */
export function GateScreen({ testId, title, message, alert = false, busy = false, actionLabel, onAction, children }: GateScreenProps) {
  useLocale();
  const { version, menuError } = useGateFrame();
  return (
    <main className="gate" data-testid={testId} aria-busy={busy || undefined}>
      <div className="gate__titlebar" {...{ [DRAG_REGION_ATTRIBUTE]: "" }} />
      {menuError !== null && (
        <p className="gate__menu-error" role="alert" data-testid="menu-unavailable">
          {menuError}
        </p>
      )}
      <h1 className="gate__wordmark">Lumaro</h1>
      {version !== null && (
        <p className="gate__version" data-testid="application-version">
          {version}
        </p>
      )}
      {busy && (
        <div className="gate__spinner">
          <Spinner size={22} />
        </div>
      )}
      {title !== undefined && (
        <section className="gate__message" role={alert ? "alert" : undefined}>
          <h2>{title}</h2>
          {message !== undefined && <p>{message}</p>}
          {actionLabel !== undefined && onAction && (
            <button type="button" className="ui-button" onClick={onAction}>
              {actionLabel}
            </button>
          )}
        </section>
      )}
      {children}
    </main>
  );
}

/** A gate's "Sign out" button, so that nobody is ever stuck on a screen. */
export function SignOutButton({ signOut }: { signOut: () => Promise<void> }) {
  return (
    <button
      type="button"
      className="ui-button ui-button--secondary gate__sign-out"
      data-testid="gate-sign-out"
      onClick={() => {
        signOut().catch((error: unknown) => console.error("Signing out failed.", error));
      }}
    >
      {t("web.nav.signOut")}
    </button>
  );
}
