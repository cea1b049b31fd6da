import { useState } from "react";
import { t } from "@lumaro/localization";
import { CreatorFlow, type CreatorStep } from "../../../dashboard/src/components/creator/CreatorFlow";
import { createAgentSetupStore, type AgentSetup } from "../../../dashboard/src/lib/agent-setup";
import type { SignInClient, SignInAuth } from "../sign-in/browser-sign-in";
import DesktopAccountStep from "../sign-in/DesktopAccountStep";
import { GateScreen } from "./GateScreen";

const defaultStore = createAgentSetupStore();

type View =
  | { readonly screen: "creator"; readonly step: CreatorStep }
  | { readonly screen: "account"; readonly mode: "signIn" | "signUp" };

function storedSetup(store: typeof defaultStore): AgentSetup | null {
  try {
    return store.load();
  } catch {
    return null;
  }
}

/** A set-up made before signing up leads to creating the account; one of an earlier user to signing in. */
function firstView(setup: AgentSetup | null): View {
  if (setup === null) return { screen: "creator", step: "name" };
  return { screen: "account", mode: setup.ownerId === undefined ? "signUp" : "signIn" };
}

/**
 * The onboarding of a signed-out user: the agent creator, whose answers are
 * kept on this device, then the account step in the browser; "Back" returns
 * to the creator.
 */
export function SignedOutOnboarding({
  client,
  signIn,
  openExternal,
  store = defaultStore,
}: {
  readonly client: SignInClient;
  readonly signIn: SignInAuth | null;
  readonly openExternal: (url: string) => Promise<void>;
  readonly store?: typeof defaultStore;
}) {
  const [setup, setSetup] = useState(() => storedSetup(store));
  const [view, setView] = useState<View>(() => firstView(setup));

  if (view.screen === "creator") {
    return (
      <GateScreen testId="onboarding-creator">
        <CreatorFlow
          saved={setup}
          initialStep={view.step}
          onFinish={(values) => {
            setSetup(store.save(values));
            setView({ screen: "account", mode: "signUp" });
          }}
          secondary={
            <p className="m-0 text-center text-[13px] text-muted-foreground">
              {t("creator.haveAccount")}{" "}
              <button
                type="button"
                className="border-0 bg-transparent p-0 text-[13px] text-foreground underline"
                data-testid="creator-sign-in"
                onClick={() => setView({ screen: "account", mode: "signIn" })}
              >
                {t("creator.signIn")}
              </button>
            </p>
          }
        />
      </GateScreen>
    );
  }
  const ownSetup = setup !== null && setup.ownerId === undefined ? setup : null;
  return (
    <GateScreen testId="onboarding-account">
      {signIn && (
        <DesktopAccountStep
          mode={view.mode}
          client={client}
          auth={signIn}
          openExternal={openExternal}
          onBack={() => setView({ screen: "creator", step: ownSetup === null ? "name" : "you" })}
          setup={
            ownSetup === null
              ? undefined
              : {
                  summary: <span>{t("creator.summary", { name: ownSetup.name })}</span>,
                  started: ownSetup.started,
                  onEdit: () => setView({ screen: "creator", step: "name" }),
                }
          }
        />
      )}
    </GateScreen>
  );
}
