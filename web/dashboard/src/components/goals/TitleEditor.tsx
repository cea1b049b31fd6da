import { useEffect, useRef, useState } from "react";
import { t } from "@lumaro/localization";
import { BUTTON_CLASS } from "@lumaro/ui";

export const GOAL_TITLE_MAX = 120;

/** The inline title form: Escape cancels; an empty or unchanged title closes it without saving. */
export function TitleEditor({
  title,
  onSave,
  onClose,
}: {
  title: string;
  onSave: (title: string) => void;
  onClose: () => void;
}) {
  const [value, setValue] = useState(title);
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => input.current?.focus(), []);
  return (
    <form
      className="flex gap-1.5"
      onSubmit={(event) => {
        event.preventDefault();
        const next = value.trim();
        if (next === "" || next === title.trim()) return onClose();
        onSave(next);
      }}
    >
      <input
        ref={input}
        className="min-w-0 flex-1 rounded-md border border-border bg-transparent px-2 py-1 text-[15px]"
        aria-label={t("goals.panel.titleLabel")}
        maxLength={GOAL_TITLE_MAX}
        value={value}
        onChange={(event) => setValue(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== "Escape") return;
          event.preventDefault();
          event.stopPropagation();
          onClose();
        }}
      />
      <button type="submit" className={BUTTON_CLASS}>
        {t("goals.panel.save")}
      </button>
    </form>
  );
}
