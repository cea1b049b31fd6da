import { Suspense, useCallback, useEffect, useState, type ComponentType } from "react";
import type { PlatformClient } from "@lumaro/client";
import { t, useLocale, type MessageKey } from "@lumaro/localization";
import { NAVIGATE_EVENT } from "../../../dashboard/src/application/navigation";
import { preloadable } from "../../../dashboard/src/application/preloadable";
import { preloadScreen } from "../../../dashboard/src/application/routes";
import { startScreen } from "./start-screen";
import { useApplicationMenu } from "../desktop/application-menu";
import type { InitializationError, PlatformRuntime, PlatformSnapshot } from "../platform/platform-runtime";
import { platformRuntime } from "../platform/runtime-instance";
import { usePlatformRuntimeOf } from "../platform/use-platform-runtime";
import { useResource } from "../platform/use-resource";
import { signInAuth } from "../sign-in/DesktopAccountStep";
import { AboutDialog } from "./AboutDialog";
import { AccountDeletionBoundary } from "./AccountDeletionBoundary";
import { AccountGates } from "./AccountGates";
import { DesktopProviders, desktopAuth, type DesktopAuth } from "./DesktopProviders";
import { GateFrameContext } from "./gate-context";
import { GateScreen } from "./GateScreen";
import { SignedOutOnboarding } from "./SignedOutOnboarding";
import type { DesktopPorts } from "./ports";

const workspace = preloadable(async () => (await import("./DesktopWorkspace")).default);
const DesktopWorkspace = workspace.Component;

/**
 * Once a session is known, fetches the workspace's code and that of the
 * screen the window shows while the client configuration and the account
 * are still being read, rather than after them. A failure is left for the
 * workspace's own load to meet and show.
 */
function preloadWorkspace() {
  workspace.preload().catch(() => undefined);
  const screen = startScreen();
  if (screen !== null) preloadScreen(screen);
}

const INITIALIZATION_GATES: Record<InitializationError, { title: MessageKey; message: MessageKey }> = {
  secureStorage: { title: "onboarding.sessionStorage.title", message: "onboarding.sessionStorage.failed" },
  configuration: { title: "onboarding.configuration.title", message: "onboarding.configuration.failed" },
  authentication: { title: "onboarding.sessionRestore.title", message: "onboarding.sessionRestore.failed" },
};

/** The platform runtime as the application uses it. */
export type AppPlatformRuntime = Pick<
  PlatformRuntime,
  "getSnapshot" | "subscribe" | "ensureStarted" | "retry" | "setActive"
>;

export interface AgentPlatformAppOptions {
  /** The platform runtime; the application's own one unless a test gives another. */
  readonly runtime?: AppPlatformRuntime;
  /** The transport of the application's platform requests; the shell's native fetch by default. */
  readonly fetch?: typeof fetch;
}

/** A hidden marker of where start-up stands, for end-to-end tests. */
function PlatformStateMarker({ snapshot }: { snapshot: PlatformSnapshot }) {
  const state = snapshot.initializing ? "initializing" : (snapshot.initializationError ?? "ready");
  return <span hidden data-platform-state={state} data-session-phase={snapshot.state?.phase ?? ""} />;
}

interface SessionProps {
  readonly client: PlatformClient;
  readonly auth: DesktopAuth;
  readonly signIn: ReturnType<typeof signInAuth>;
  readonly platformUrl: string;
  readonly user: { readonly id: string; readonly email?: string } | null;
  readonly ports: DesktopPorts;
  readonly fetch?: typeof fetch;
}

/** One user's (or nobody's) session: the platform's client configuration, then the providers and the gates. */
function DesktopSession({ client, auth, signIn, platformUrl, user, ports, fetch }: SessionProps) {
  const load = useCallback((signal: AbortSignal) => client.getClientConfiguration({ signal }), [client]);
  const configuration = useResource(load, client);
  if (configuration.value === undefined) {
    if (configuration.loading) return <GateScreen testId="gate-connecting" busy />;
    return (
      <GateScreen
        testId="gate-connect-failed"
        alert
        title={t("onboarding.connecting")}
        message={t("onboarding.connectFailed")}
        actionLabel={t("common.tryAgain")}
        onAction={configuration.refresh}
      />
    );
  }
  return (
    <DesktopProviders
      platformUrl={platformUrl}
      dashboardUrl={configuration.value.dashboard_url}
      auth={auth}
      userId={user?.id ?? null}
      email={user?.email ?? null}
      ports={ports}
      fetch={fetch}
    >
      {(navigation, request) =>
        user === null ? (
          <SignedOutOnboarding client={client} signIn={signIn} openExternal={ports.openExternal} />
        ) : (
          <AccountDeletionBoundary>
            <AccountGates
              userId={user.id}
              workspace={
                <Suspense fallback={<GateScreen testId="gate-workspace-loading" busy />}>
                  <DesktopWorkspace
                    navigation={navigation}
                    request={request}
                    subscribeMenu={ports.subscribeMenu}
                    setAgentPaused={ports.setAgentPaused}
                  />
                </Suspense>
              }
            />
          </AccountDeletionBoundary>
        )
      }
    </DesktopProviders>
  );
}

/**
 * Builds the application's root component over the desktop's ports: the
 * start-up gates, the signed-out account step or the signed-in session, the
 * About dialog and the application-wide menu actions.
 */
export function createAgentPlatformApp(ports: DesktopPorts, options: AgentPlatformAppOptions = {}): ComponentType {
  const runtime = options.runtime ?? platformRuntime;

  return function AgentPlatformApp() {
    useLocale();
    const snapshot = usePlatformRuntimeOf(runtime);
    const [version, setVersion] = useState<string | null>(null);
    const [aboutOpen, setAboutOpen] = useState(false);
    const signedIn = snapshot.state?.phase === "signedIn";

    useEffect(() => {
      if (signedIn) preloadWorkspace();
    }, [signedIn]);

    useEffect(() => {
      let live = true;
      ports.getApplicationVersion().then(
        (value) => live && setVersion(value),
        () => live && setVersion(null),
      );
      return () => {
        live = false;
      };
    }, []);

    const menuError = useApplicationMenu(ports.subscribeMenu, (action) => {
      if (action === "about") setAboutOpen(true);
      else if (action === "settings" && signedIn) {
        window.dispatchEvent(new CustomEvent(NAVIGATE_EVENT, { detail: "/config/account" }));
      }
    });

    const auth = desktopAuth(snapshot.auth);
    let body;
    if (snapshot.initializing) {
      body = <GateScreen testId="gate-initializing" busy />;
    } else if (snapshot.client && auth && snapshot.platformUrl && snapshot.initializationError === null) {
      const user = signedIn ? (snapshot.state?.user ?? null) : null;
      body = (
        <DesktopSession
          key={user?.id ?? "signed-out"}
          client={snapshot.client}
          auth={auth}
          signIn={signInAuth(snapshot.auth)}
          platformUrl={snapshot.platformUrl}
          user={user}
          ports={ports}
          fetch={options.fetch}
        />
      );
    } else {
      const gate = INITIALIZATION_GATES[snapshot.initializationError ?? "authentication"];
      body = (
        <GateScreen
          testId={`gate-${snapshot.initializationError ?? "authentication"}`}
          alert
          title={t(gate.title)}
          message={t(gate.message)}
          actionLabel={t("common.tryAgain")}
          onAction={() => void runtime.retry()}
        />
      );
    }

    return (
      <GateFrameContext.Provider value={{ version, menuError }}>
        <PlatformStateMarker snapshot={snapshot} />
        {body}
        {aboutOpen && <AboutDialog getVersion={ports.getApplicationVersion} onClose={() => setAboutOpen(false)} />}
      </GateFrameContext.Provider>
    );
  };
}
