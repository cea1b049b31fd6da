import { SendHorizontal } from "lucide-react";
import { useEffect, useState } from "react";
import { t } from "@lumaro/localization";
import { ICON_BUTTON_CLASS } from "@lumaro/ui";
import { GOAL_CATEGORIES, categoryExamples, type GoalCategoryId } from "../../lib/goals/categories";

export const EXAMPLE_ROTATION_MS = 3500;

function useRotatingExample(category: GoalCategoryId | null): string {
  const examples = (category === null ? GOAL_CATEGORIES.map((entry) => entry.id) : [category]).flatMap(
    categoryExamples,
  );
  const [index, setIndex] = useState(0);
  useEffect(() => {
    const timer = setInterval(() => setIndex((current) => current + 1), EXAMPLE_ROTATION_MS);
    return () => clearInterval(timer);
  }, []);
  return examples[index % examples.length]!;
}

/** The footer's composer: a goal in the user's own words. */
export function GoalComposer({
  category,
  disabled,
  onSend,
}: {
  category: GoalCategoryId | null;
  disabled: boolean;
  onSend: (title: string) => void;
}) {
  const [text, setText] = useState("");
  const example = useRotatingExample(category);
  const send = () => {
    const title = text.trim();
    if (title === "" || disabled) return;
    onSend(title);
    setText("");
  };
  return (
    <form
      className="flex items-center gap-2 rounded-xl border border-border px-3 py-2"
      onSubmit={(event) => {
        event.preventDefault();
        send();
      }}
    >
      <input
        className="min-w-0 flex-1 border-0 bg-transparent text-[14px] outline-none"
        aria-label={t("goals.composer.placeholder")}
        placeholder={text === "" ? t("goals.composer.example", { example }) : t("goals.composer.placeholder")}
        value={text}
        onChange={(event) => setText(event.target.value)}
      />
      <button type="submit" className={ICON_BUTTON_CLASS} aria-label={t("goals.composer.send")} disabled={disabled}>
        <SendHorizontal className="size-4" aria-hidden />
      </button>
    </form>
  );
}
