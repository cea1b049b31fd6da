import { Check } from "lucide-react";
import { useEffect, useState } from "react";
import type { Memory } from "@lumaro/client";
import { t, type MessageKey } from "@lumaro/localization";
import { PlainComposer } from "@lumaro/ui";
import { useAgentConfig } from "../../hooks/platform";
import { useMemoryEdit } from "./useMemories";

const EXAMPLES: readonly MessageKey[] = [1, 2, 3, 4, 5, 6, 7, 8].map((n) => `memories.example${n}` as MessageKey);
export const EXAMPLE_ROTATION_MS = 4000;

function EditStatus({ state }: { state: ReturnType<typeof useMemoryEdit>["state"] }) {
  const [open, setOpen] = useState(false);
  if (state.phase === "idle") return null;
  let body;
  if (state.phase === "working") body = <span className="animate-pulse">{state.activity}</span>;
  else if (state.phase === "failed") body = <span className="text-destructive">{state.summary}</span>;
  else if (state.changed)
    body = (
      <span className="flex items-center gap-1">
        <Check size={14} aria-hidden />
        {state.summary}
      </span>
    );
  else
    body = (
      <span className="grid gap-1">
        <span>
          {t("memories.edit.noChanges")}{" "}
          {state.summary !== "" && (
            <button
              type="button"
              className="cursor-pointer border-0 bg-transparent p-0 underline"
              onClick={() => setOpen(!open)}
            >
              {t(open ? "memories.edit.hide" : "memories.edit.seeWhy")}
            </button>
          )}
        </span>
        {open && <span>{state.summary}</span>}
      </span>
    );
  return (
    <p className="m-0 text-[12px] text-muted-foreground" role="status" data-testid="memory-edit-status">
      {body}
    </p>
  );
}

/** The composer in which the user tells the agent what to change or remove. */
export function EditComposer({ memory, agentName }: { memory: Memory | null; agentName: string }) {
  const edit = useMemoryEdit(memory);
  const enabled = useAgentConfig().data?.memory.enabled ?? true;
  const [example, setExample] = useState(0);
  useEffect(() => {
    if (memory !== null) return;
    const timer = setInterval(() => setExample((n) => (n + 1) % EXAMPLES.length), EXAMPLE_ROTATION_MS);
    return () => clearInterval(timer);
  }, [memory]);
  const placeholder = memory === null ? t(EXAMPLES[example]!) : t("memories.edit.placeholder", { name: agentName });
  return (
    <footer className="grid gap-2" data-testid="memory-composer">
      <EditStatus state={edit.state} />
      {!enabled && (
        <p className="m-0 text-[12px] text-muted-foreground">{t("memories.edit.offHint", { name: agentName })}</p>
      )}
      <PlainComposer
        placeholder={placeholder}
        sendLabel={t("memories.edit.send")}
        disabled={!enabled || edit.state.phase === "working"}
        onSend={(text) => edit.send(text)}
      />
    </footer>
  );
}
