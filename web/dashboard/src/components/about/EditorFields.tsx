import { useState } from "react";
import { t } from "@lumaro/localization";
import { useOnboardingCatalog } from "../../hooks/onboarding";
import { ChoiceList, ChoicesPending, OwnWordsField, type Choice } from "../creator/ChoiceList";
import { INSTRUCTIONS_MAX, type EditStep, type ProfileDraft } from "./profile-draft";

const FIELD_CLASS = "w-full rounded-lg border border-border bg-transparent px-3 py-2 text-[14px] text-foreground";
const CUSTOM = "custom";
const SAVED = "saved";

interface FieldsProps {
  readonly step: EditStep;
  readonly draft: ProfileDraft;
  readonly agentName: string;
  onChange(draft: ProfileDraft): void;
}

/** A saved choice that the catalogue no longer lists stays offered first, under a name of its own. */
function withSaved(choices: Choice[], saved: string | null, title: string): Choice[] {
  if (saved === null || choices.some((choice) => choice.id === saved)) return choices;
  return [{ id: SAVED, title, detail: t("profile.noLongerListed") }, ...choices];
}

function PersonalityField({
  draft,
  onChange,
  initial,
}: Omit<FieldsProps, "step" | "agentName"> & { initial: ProfileDraft }) {
  const catalog = useOnboardingCatalog();
  const [customText, setCustomText] = useState(
    draft.personality !== null && "custom" in draft.personality ? draft.personality.custom : "",
  );
  if (catalog.data === undefined)
    return <ChoicesPending failed={catalog.isError} onRetry={() => void catalog.refetch()} />;
  const savedVibe = initial.personality !== null && "vibe" in initial.personality ? initial.personality.vibe : null;
  const choices = withSaved(
    catalog.data.vibes.map((vibe) => ({ id: vibe.id, title: vibe.name, detail: vibe.sample })),
    savedVibe,
    t("profile.savedPersonality"),
  );
  const current = draft.personality;
  const value =
    current === null
      ? null
      : "custom" in current
        ? CUSTOM
        : choices.some((choice) => choice.id === current.vibe)
          ? current.vibe
          : SAVED;
  return (
    <ChoiceList
      name="profile-personality"
      label={t("profile.personality")}
      choices={[...choices, { id: CUSTOM, title: t("creator.personality.custom") }]}
      value={value}
      onChange={(id) =>
        onChange({
          ...draft,
          personality: id === CUSTOM ? { custom: customText } : { vibe: id === SAVED ? savedVibe! : id },
        })
      }
      below={{
        [CUSTOM]: (
          <OwnWordsField
            value={customText}
            onChange={(text) => {
              setCustomText(text);
              onChange({ ...draft, personality: { custom: text } });
            }}
          />
        ),
      }}
    />
  );
}

function FocusField({ draft, onChange, initial }: Omit<FieldsProps, "step" | "agentName"> & { initial: ProfileDraft }) {
  const catalog = useOnboardingCatalog();
  if (catalog.data === undefined)
    return <ChoicesPending failed={catalog.isError} onRetry={() => void catalog.refetch()} />;
  const choices = withSaved(
    catalog.data.focuses.map((focus) => ({ id: focus.id, title: focus.name, detail: focus.description })),
    initial.focus,
    t("profile.savedFocus"),
  );
  const value = draft.focus === null ? null : choices.some((choice) => choice.id === draft.focus) ? draft.focus : SAVED;
  return (
    <ChoiceList
      name="profile-focus"
      label={t("profile.focus")}
      choices={choices}
      value={value}
      onChange={(id) => onChange({ ...draft, focus: id === SAVED ? initial.focus : id })}
    />
  );
}

/** The fields of one edit step. */
export function EditorFields({ step, draft, agentName, onChange, initial }: FieldsProps & { initial: ProfileDraft }) {
  switch (step) {
    case "name":
      return (
        <input
          className={FIELD_CLASS}
          aria-label={t("profile.name")}
          maxLength={64}
          spellCheck={false}
          value={draft.name}
          onChange={(event) => onChange({ ...draft, name: event.target.value })}
        />
      );
    case "personality":
      return <PersonalityField draft={draft} onChange={onChange} initial={initial} />;
    case "focus":
      return <FocusField draft={draft} onChange={onChange} initial={initial} />;
    case "instructions":
      return (
        <textarea
          className={`${FIELD_CLASS} min-h-32 resize-y`}
          aria-label={t("profile.instructionsHint", { name: agentName })}
          maxLength={INSTRUCTIONS_MAX}
          value={draft.you.about}
          onChange={(event) => onChange({ ...draft, you: { ...draft.you, about: event.target.value } })}
        />
      );
    case "you":
      return (
        <input
          className={FIELD_CLASS}
          aria-label={t("profile.callsYou", { name: agentName })}
          maxLength={64}
          value={draft.you.name}
          onChange={(event) => onChange({ ...draft, you: { ...draft.you, name: event.target.value } })}
        />
      );
  }
}
