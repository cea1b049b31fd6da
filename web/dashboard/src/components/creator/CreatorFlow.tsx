import { useEffect, useRef, useState, type ReactNode } from "react";
import { createDraftStore, errorText, suggestNames, type AgentDraft, type DraftStore } from "@lumaro/core";
import { LanguageSelect, t } from "@lumaro/localization";
import type { SetupValues } from "../../lib/agent-setup";
import { CreatorAvatar } from "./CreatorAvatar";
import { NameStep, PersonalityStep, YouStep } from "./CreatorSteps";

export type CreatorStep = "name" | "personality" | "you";
const STEPS: readonly CreatorStep[] = ["name", "personality", "you"];
/** The onboarding counts the account step after the creator's three. */
const ONBOARDING_STEPS = 4;

const defaultDraftStore = createDraftStore();

/** The draft to start from: the stored one, else seeded from a saved set-up, else with the first suggested name. */
export function seededDraft(stored: AgentDraft, saved: SetupValues | null | undefined): AgentDraft {
  if (stored.name.trim() !== "") return stored;
  if (!saved) return { ...stored, name: suggestNames(0)[0]! };
  return {
    ...stored,
    name: saved.name,
    personality: saved.personality,
    ...(saved.focus !== undefined && { focus: saved.focus }),
    you: saved.you ?? stored.you,
  };
}

/** The finished answers of a complete draft, trimmed as they are saved. */
export function draftValues(draft: AgentDraft): SetupValues {
  const personality =
    draft.personality?.kind === "custom"
      ? { kind: "custom" as const, text: draft.personality.text.trim() }
      : draft.personality!;
  return {
    name: draft.name.trim(),
    personality,
    ...(draft.focus !== undefined && { focus: draft.focus }),
    you: { name: draft.you.name.trim(), notes: draft.you.notes.trim() },
  };
}

export interface CreatorFlowProps {
  /** A set-up saved earlier, to start from when no draft is kept. */
  readonly saved?: SetupValues | null;
  /** Saves the answers and moves on; a failure is shown under the step. */
  onFinish(values: SetupValues): Promise<void> | void;
  /** A secondary action on the first step ("Already have an account?" for signed-out users). */
  readonly secondary?: ReactNode;
  readonly initialStep?: CreatorStep;
  readonly draftStore?: DraftStore;
}

/** The agent creator: its name, how it talks and whom it works for, kept as a draft on this device. */
export function CreatorFlow({
  saved,
  onFinish,
  secondary,
  initialStep = "name",
  draftStore = defaultDraftStore,
}: CreatorFlowProps) {
  const [draft, setDraft] = useState(() => seededDraft(draftStore.load(), saved));
  const [step, setStep] = useState<CreatorStep>(initialStep);
  const [bounce, setBounce] = useState(0);
  const [typing, setTyping] = useState(false);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const typingTimer = useRef<number | undefined>(undefined);

  useEffect(() => draftStore.save(draft), [draft, draftStore]);
  useEffect(() => () => window.clearTimeout(typingTimer.current), []);

  const change = (next: AgentDraft, typed = false) => {
    setDraft(next);
    setError(null);
    if (!typed) return;
    setTyping(true);
    window.clearTimeout(typingTimer.current);
    typingTimer.current = window.setTimeout(() => setTyping(false), 800);
  };
  const index = STEPS.indexOf(step);
  const next = () => setStep(STEPS[index + 1]!);

  const finish = async () => {
    setSaving(true);
    setError(null);
    try {
      await onFinish(draftValues(draft));
    } catch (failure) {
      const text = failure instanceof Error ? errorText(failure) : "";
      setError(text === "" ? t("creator.saveFailed") : text);
    } finally {
      setSaving(false);
    }
  };

  return (
    <section
      className="mt-4 grid w-[min(420px,calc(100vw-48px))] gap-4 select-text"
      data-testid="creator"
      data-step={step}
    >
      <header className="flex items-center justify-between gap-3 text-[12px] text-muted-foreground">
        <span data-testid="creator-step">{t("creator.stepOf", { step: index + 1, total: ONBOARDING_STEPS })}</span>
        {step === "name" && (
          <LanguageSelect className="flex items-center gap-2 [&>span]:sr-only [&_select]:rounded-lg [&_select]:border [&_select]:border-border [&_select]:bg-transparent [&_select]:px-2 [&_select]:py-1" />
        )}
      </header>
      <div className="flex items-start gap-3">
        <CreatorAvatar bounce={bounce} listening={typing} />
        <div className="grid flex-1 gap-3">
          {step === "name" && (
            <NameStep
              draft={draft}
              onChange={change}
              onSuggested={() => setBounce((count) => count + 1)}
              onContinue={next}
            />
          )}
          {step === "personality" && (
            <PersonalityStep
              draft={draft}
              onChange={change}
              onChosen={() => setBounce((count) => count + 1)}
              onContinue={next}
              onBack={() => setStep("name")}
            />
          )}
          {step === "you" && (
            <YouStep
              draft={draft}
              onChange={change}
              saving={saving}
              onContinue={() => void finish()}
              onBack={() => setStep("personality")}
            />
          )}
          {error !== null && (
            <p className="m-0 text-[13px] text-destructive" role="alert">
              {error}
            </p>
          )}
        </div>
      </div>
      {step === "name" && secondary}
    </section>
  );
}
