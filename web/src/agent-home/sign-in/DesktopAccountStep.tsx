import { useEffect, useId, useRef, useState, useSyncExternalStore, type ReactNode } from "react";
import { t } from "@lumaro/localization";
import { captureAccountStepViewed, captureAccountSubmissionFailed, type AuthAction } from "../analytics";
import { openExternal as openInBrowser } from "../desktop/external-link";
import { invoke, listen } from "../native";
import {
  BrowserSignIn,
  type BrowserSignInPhase,
  type BrowserSignInPorts,
  type BrowserSignInSnapshot,
  type SignInAuth,
  type SignInClient,
} from "./browser-sign-in";

const FOCUS_CLASS = "focus-visible:outline-3 focus-visible:outline-offset-2 focus-visible:outline-ring";
const TEXT_CLASS = "m-0 text-[13px] leading-[1.45]";
const ACTION_CLASS = `inline-flex min-h-[34px] cursor-pointer items-center justify-center gap-2 rounded-lg border border-border px-4 py-1.5 text-[14px] disabled:cursor-default disabled:opacity-70 ${FOCUS_CLASS}`;
const SECONDARY_CLASS = `${ACTION_CLASS} bg-secondary text-secondary-foreground`;

/** The shell's part of the browser sign-in: the callback registration and its event. */
export type SignInShell = Pick<BrowserSignInPorts, "bind" | "clear" | "listen">;

export const desktopSignInShell: SignInShell = {
  bind: async (requestId, state) => {
    await invoke("set_desktop_auth_request", { requestId, state });
  },
  clear: async (requestId) => {
    await invoke("clear_desktop_auth_request", { requestId });
  },
  listen: (callback) => listen<unknown>("lumaro-auth-callback", (event) => callback(event.payload)),
};

/** The sign-in session when it can complete a browser sign-in. */
export function signInAuth(auth: unknown): SignInAuth | null {
  return auth !== null && typeof (auth as Partial<SignInAuth> | undefined)?.verifyOneTimeToken === "function"
    ? (auth as SignInAuth)
    : null;
}

/** An agent set-up made in the earlier onboarding steps, shown above the step. */
export interface AccountStepSetup {
  readonly summary: ReactNode;
  /** Whether the agent is already being started from it (it can no longer be edited). */
  readonly started: boolean;
  onEdit(): void;
}

export interface DesktopAccountStepProps {
  readonly mode: "signIn" | "signUp";
  readonly client: SignInClient;
  readonly auth: SignInAuth;
  /** Leaves the step; without it the step has no back button. */
  readonly onBack?: () => void;
  readonly setup?: AccountStepSetup;
  readonly openExternal?: (url: string) => Promise<void>;
  readonly shell?: SignInShell;
}

const IDLE: BrowserSignInSnapshot = Object.freeze({ phase: "idle", error: null, code: null });
const idleSnapshot = () => IDLE;
const noSubscription = () => () => undefined;

const BUSY_LABELS: Partial<Record<BrowserSignInPhase, Parameters<typeof t>[0]>> = {
  starting: "onboarding.account.browserOpening",
  waiting: "onboarding.account.browserWaiting",
  verifying: "onboarding.account.browserSigningIn",
};

/** The account step: sign in or create the account in the system browser, then come back signed in. */
export default function DesktopAccountStep({
  mode,
  client,
  auth,
  onBack,
  setup,
  openExternal = openInBrowser,
  shell = desktopSignInShell,
}: DesktopAccountStepProps) {
  const [signIn, setSignIn] = useState<BrowserSignIn | null>(null);
  useEffect(() => {
    const created = new BrowserSignIn({ client, auth, openExternal, ...shell });
    setSignIn(created);
    return () => created.dispose();
  }, [client, auth, openExternal, shell]);
  const snapshot = useSyncExternalStore(signIn?.subscribe ?? noSubscription, signIn?.getSnapshot ?? idleSnapshot);

  const action: AuthAction = mode === "signIn" ? "sign_in" : "sign_up";
  useEffect(() => captureAccountStepViewed(action), [action]);
  const shownError = useRef<string | null>(null);
  useEffect(() => {
    if (snapshot.error !== null && snapshot.error !== shownError.current)
      captureAccountSubmissionFailed(action, snapshot.phase);
    shownError.current = snapshot.error;
  }, [snapshot, action]);

  const titleId = useId();
  const busyLabel = BUSY_LABELS[snapshot.phase];
  const busy = busyLabel !== undefined;

  return (
    <section
      className="mt-5 grid w-[min(380px,calc(100vw-48px))] justify-items-center gap-2.5 text-center select-text"
      data-testid="account-step"
      aria-labelledby={titleId}
      data-sign-in-phase={snapshot.phase}
    >
      {setup && (
        <div className="grid w-full justify-items-center gap-1.5 rounded-[10px] border border-border bg-card p-3 text-[13px] text-card-foreground">
          {setup.summary}
          {!busy && !setup.started && (
            <button
              type="button"
              className={`cursor-pointer border-0 bg-transparent p-0 text-inherit underline ${FOCUS_CLASS}`}
              onClick={setup.onEdit}
            >
              {t("onboarding.account.editSetup")}
            </button>
          )}
        </div>
      )}
      <h2 id={titleId} className="m-0 text-[20px] font-semibold">
        {t(mode === "signIn" ? "signIn.title" : "auth.signUp.title")}
      </h2>
      <p className={`${TEXT_CLASS} text-muted-foreground`}>{t("onboarding.account.browserHint")}</p>
      {snapshot.phase === "waiting" && snapshot.code !== null && (
        <p className={`${TEXT_CLASS} font-semibold tabular-nums`} data-testid="sign-in-code">
          {t("onboarding.account.browserCode", { code: snapshot.code })}
        </p>
      )}
      {snapshot.error !== null && (
        <p className={`${TEXT_CLASS} text-destructive`} role="alert">
          {snapshot.error}
        </p>
      )}
      <div className="mt-1.5 grid w-full gap-2">
        <button
          type="button"
          className={`${ACTION_CLASS} bg-primary text-primary-foreground`}
          data-testid="account-step-continue"
          disabled={signIn === null || busy}
          aria-busy={busy}
          onClick={() => void signIn?.start()}
        >
          {busy && (
            <span
              className="size-3.5 animate-spin rounded-full border-2 border-current border-r-transparent motion-reduce:[animation-duration:2.4s]"
              aria-hidden="true"
            />
          )}
          {t(busyLabel ?? "onboarding.account.browser")}
        </button>
        {snapshot.phase === "waiting" && (
          <button type="button" className={SECONDARY_CLASS} onClick={() => void signIn?.reopen()}>
            {t("onboarding.account.browserAgain")}
          </button>
        )}
        {onBack && (
          <button
            type="button"
            className={SECONDARY_CLASS}
            disabled={snapshot.phase === "verifying"}
            onClick={() => {
              signIn?.cancel();
              onBack();
            }}
          >
            {t("creator.back")}
          </button>
        )}
      </div>
    </section>
  );
}
