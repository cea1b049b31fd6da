/** Forgetting a memory (a project with everything in it) and bringing it back. */
import type { ApplicationApi, Memory } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { failureStatus } from "./status";

export const MEMORY_PAGE = 200;

/** Every memory of a project, page by page until a page is empty or the total is reached. */
export async function projectMemories(api: ApplicationApi, projectId: string): Promise<Memory[]> {
  const all: Memory[] = [];
  for (;;) {
    const page = await api.listMemories({ project_id: projectId, limit: MEMORY_PAGE, offset: all.length });
    all.push(...page.items);
    if (page.items.length === 0 || all.length >= page.total) return all;
  }
}

const copy = (memory: Memory, projectId: string | null) => ({
  kind: memory.kind,
  title: memory.title,
  summary: memory.summary,
  details: memory.details,
  project_id: projectId,
  sources: memory.sources.map((source) => ({ ...source })),
});

/** What was forgotten, enough to create it again. */
export interface Forgotten {
  readonly memory: Memory;
  readonly children: readonly Memory[];
}

/** Deletes the memory at its version; a project's memories are collected first so that Undo can restore them. */
export async function forgetMemory(api: ApplicationApi, memory: Memory): Promise<Forgotten> {
  const children = memory.kind === "project" ? await projectMemories(api, memory.id) : [];
  await api.deleteMemory(memory.id, memory.version);
  return { memory, children };
}

/** Creates the memory again, then each of its memories under the new project, one after another. */
export async function restoreMemory(api: ApplicationApi, forgotten: Forgotten): Promise<void> {
  const restored = await api.createMemory(copy(forgotten.memory, forgotten.memory.project_id));
  for (const child of forgotten.children) await api.createMemory(copy(child, restored.id));
}

/** The text of a failed delete: a stale version asks the user to look again. */
export function forgetFailure(error: unknown): string {
  return failureStatus(error) === 409 ? t("memories.deleteConflict") : t("memories.deleteFailed");
}
