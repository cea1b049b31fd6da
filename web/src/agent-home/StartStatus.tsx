import { t, type MessageKey } from "@lumaro/localization";
import type { InitializationError } from "./platform/platform-runtime";
import { retryPlatformInitialization, usePlatformRuntime } from "./platform/runtime-instance";
import DesktopAccountStep, { signInAuth } from "./sign-in/DesktopAccountStep";

const GATES: Record<InitializationError, { title: MessageKey; detail: MessageKey }> = {
  secureStorage: { title: "onboarding.sessionStorage.title", detail: "onboarding.sessionStorage.failed" },
  configuration: { title: "onboarding.configuration.title", detail: "onboarding.configuration.failed" },
  authentication: { title: "onboarding.sessionRestore.title", detail: "onboarding.sessionRestore.failed" },
};

/** Where the platform start-up stands: connecting, a gate naming what failed, or ready. */
export default function StartStatus() {
  const runtime = usePlatformRuntime();
  const stage = runtime.initializationError;
  if (stage !== null) {
    const gate = GATES[stage];
    return (
      <section className="start-screen__gate" role="alert" data-platform-state={stage}>
        <h2>{t(gate.title)}</h2>
        <p>{t(gate.detail)}</p>
        <button type="button" onClick={() => void retryPlatformInitialization()}>
          {t("common.tryAgain")}
        </button>
      </section>
    );
  }
  if (runtime.initializing) {
    return (
      <p className="start-screen__status" aria-busy="true" data-platform-state="initializing">
        {t("onboarding.connecting")}
      </p>
    );
  }
  const auth = signInAuth(runtime.auth);
  return (
    <>
      <span hidden data-platform-state="ready" data-session-phase={runtime.state?.phase ?? ""} />
      {runtime.state?.phase === "signedOut" && runtime.client && auth && (
        <DesktopAccountStep mode="signIn" client={runtime.client} auth={auth} />
      )}
    </>
  );
}
