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
import "./DesktopAccountStep.css";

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
    if (snapshot.error !== null && snapshot.error !== shownError.current) captureAccountSubmissionFailed(action, snapshot.phase);
    shownError.current = snapshot.error;
  }, [snapshot, action]);

  const titleId = useId();
  const busyLabel = BUSY_LABELS[snapshot.phase];
  const busy = busyLabel !== undefined;

  return (
    <section className="account-step" aria-labelledby={titleId} data-sign-in-phase={snapshot.phase}>
      {setup && (
        <div className="account-step__setup">
          {setup.summary}
          {!busy && !setup.started && (
            <button type="button" className="account-step__link" onClick={setup.onEdit}>
              {t("onboarding.account.editSetup")}
            </button>
          )}
        </div>
      )}
      <h2 id={titleId} className="account-step__title">
        {t(mode === "signIn" ? "signIn.title" : "auth.signUp.title")}
      </h2>
      <p className="account-step__hint">{t("onboarding.account.browserHint")}</p>
      {snapshot.phase === "waiting" && snapshot.code !== null && (
        <p className="account-step__code" data-testid="sign-in-code">
          {t("onboarding.account.browserCode", { code: snapshot.code })}
        </p>
      )}
      {snapshot.error !== null && (
        <p className="account-step__error" role="alert">
          {snapshot.error}
        </p>
      )}
      <div className="account-step__actions">
        <button
          type="button"
          className="account-step__primary"
          disabled={signIn === null || busy}
          aria-busy={busy}
          onClick={() => void signIn?.start()}
        >
          {busy && <span className="account-step__spinner" aria-hidden="true" />}
          {t(busyLabel ?? "onboarding.account.browser")}
        </button>
        {snapshot.phase === "waiting" && (
          <button type="button" className="account-step__secondary" onClick={() => void signIn?.reopen()}>
            {t("onboarding.account.browserAgain")}
          </button>
        )}
        {onBack && (
          <button
            type="button"
            className="account-step__secondary"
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
