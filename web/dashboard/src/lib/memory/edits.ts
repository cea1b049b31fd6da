/** A memory edit the user asked for, followed on the agent's stream until it finishes. */
import type { PlatformEventOf } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { failureStatus } from "./status";

export const MEMORY_EDIT_TIMEOUT_MS = 150_000;

export type MemoryEditState =
  | { readonly phase: "idle" }
  | { readonly phase: "working"; readonly activity: string }
  | { readonly phase: "done"; readonly changed: boolean; readonly summary: string }
  | { readonly phase: "failed"; readonly summary: string };

export interface MemoryEditPorts {
  start(input: { edit_id: string; text: string; memory_id?: string }): Promise<unknown>;
  /** The memories may have changed: read them again. */
  invalidate(): void;
  onState(state: MemoryEditState): void;
  newId?(): string;
}

/**
 * One composer's edits. Only the current edit moves the state: events and
 * failures of an older one, or of one given up as slow, are ignored.
 */
export class MemoryEdits {
  private current: string | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private readonly ports: MemoryEditPorts,
    private readonly timeoutMs = MEMORY_EDIT_TIMEOUT_MS,
  ) {}

  send(text: string, memory: { readonly id: string; readonly title: string } | null): void {
    const trimmed = text.trim();
    if (trimmed === "") return;
    const editId = this.ports.newId?.() ?? crypto.randomUUID();
    this.current = editId;
    this.enter({
      phase: "working",
      activity: memory ? t("memories.edit.reading", { title: memory.title }) : t("memories.edit.thinking"),
    });
    this.ports
      .start({ edit_id: editId, text: trimmed, ...(memory ? { memory_id: memory.id } : {}) })
      .catch((error: unknown) => {
        if (this.current !== editId) return;
        this.finish({
          phase: "failed",
          summary: failureStatus(error) === 409 ? t("memories.edit.turnedOff") : t("memories.edit.sendFailed"),
        });
      });
  }

  receive(event: PlatformEventOf<"memory_edit">): void {
    if (event.edit_id !== this.current) return;
    if (!event.finished) {
      if (event.activity !== null) this.enter({ phase: "working", activity: event.activity });
      return;
    }
    this.finish({ phase: "done", changed: event.changed, summary: event.summary ?? "" });
    if (event.changed) this.ports.invalidate();
  }

  dispose(): void {
    this.clearTimer();
    this.current = null;
  }

  private enter(state: MemoryEditState & { phase: "working" }): void {
    this.ports.onState(state);
    if (this.timer !== null) return;
    const editId = this.current;
    this.timer = setTimeout(() => {
      this.timer = null;
      if (this.current !== editId) return;
      this.finish({ phase: "failed", summary: t("memories.edit.slow") });
      this.ports.invalidate();
    }, this.timeoutMs);
  }

  private finish(state: MemoryEditState): void {
    this.clearTimer();
    this.current = null;
    this.ports.onState(state);
  }

  private clearTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}
