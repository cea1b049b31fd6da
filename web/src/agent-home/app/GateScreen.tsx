import type { ReactNode } from "react";
import { t, useLocale } from "@lumaro/localization";
import { BUTTON_CLASS, SECONDARY_BUTTON_CLASS, Spinner } from "@lumaro/ui";
import { DRAG_REGION_ATTRIBUTE } from "../desktop/window-gesture";
import { useGateFrame } from "./gate-context";
import {
  GATE_MESSAGE_CLASS,
  GATE_MESSAGE_TEXT_CLASS,
  GATE_MESSAGE_TITLE_CLASS,
  TITLEBAR_CLASS,
  WORDMARK_CLASS,
} from "../gate-classes";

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
export function GateScreen({
  testId,
  title,
  message,
  alert = false,
  busy = false,
  actionLabel,
  onAction,
  children,
}: GateScreenProps) {
  useLocale();
  const { version, menuError } = useGateFrame();
  return (
    <main
      className="flex h-full flex-col items-center justify-center gap-2 bg-background p-6 text-foreground select-none"
      data-testid={testId}
      aria-busy={busy || undefined}
    >
      <div className={TITLEBAR_CLASS} {...{ [DRAG_REGION_ATTRIBUTE]: "" }} />
      {menuError !== null && (
        <p
          className="fixed top-14 left-1/2 m-0 -translate-x-1/2 rounded-lg bg-muted px-3 py-1.5 text-[13px] text-destructive"
          role="alert"
          data-testid="menu-unavailable"
        >
          {menuError}
        </p>
      )}
      <h1 className={WORDMARK_CLASS}>Lumaro</h1>
      {version !== null && (
        <p className="m-0 text-[13px] text-muted-foreground tabular-nums" data-testid="application-version">
          {version}
        </p>
      )}
      {busy && (
        <div className="mt-4">
          <Spinner size={22} />
        </div>
      )}
      {title !== undefined && (
        <section className={GATE_MESSAGE_CLASS} role={alert ? "alert" : undefined}>
          <h2 className={GATE_MESSAGE_TITLE_CLASS}>{title}</h2>
          {message !== undefined && <p className={GATE_MESSAGE_TEXT_CLASS}>{message}</p>}
          {actionLabel !== undefined && onAction && (
            <button type="button" className={BUTTON_CLASS} onClick={onAction}>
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
      className={`${SECONDARY_BUTTON_CLASS} mt-4`}
      data-testid="gate-sign-out"
      onClick={() => {
        signOut().catch((error: unknown) => console.error("Signing out failed.", error));
      }}
    >
      {t("web.nav.signOut")}
    </button>
  );
}
