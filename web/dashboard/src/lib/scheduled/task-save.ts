import type { ApplicationApi, CreateJobInput, Job, UpdateJobInput } from "@lumaro/client";

/** What the task form holds when the user saves. */
export interface TaskDraft {
  readonly name: string;
  readonly prompt: string;
  /** The cron to write, or null to keep the job's schedule as it is. */
  readonly schedule: string | null;
  /** Another side chat the results should go to, or null for the task's own. */
  readonly chatId: string | null;
  readonly timeZone: string;
}

export const TITLE_FROM_PROMPT = 80;

/** The trimmed name, or the start of the trimmed instructions. */
export function taskTitle(draft: Pick<TaskDraft, "name" | "prompt">): string {
  const name = draft.name.trim();
  return name === "" ? draft.prompt.trim().slice(0, TITLE_FROM_PROMPT) : name;
}

export function taskCreation(draft: TaskDraft): CreateJobInput {
  return {
    kind: "task",
    name: taskTitle(draft),
    prompt: draft.prompt.trim(),
    enabled: true,
    schedule: draft.schedule ?? "",
    run_at: "",
    timezone: draft.timeZone,
  };
}

/** The change of a task: its schedule and time zone only when the user changed the schedule. */
export function taskChange(draft: TaskDraft): UpdateJobInput {
  const text = { name: taskTitle(draft), prompt: draft.prompt.trim() };
  return draft.schedule === null ? text : { ...text, schedule: draft.schedule, timezone: draft.timeZone };
}

/**
 * Saves one task form: the first save of a new task creates it, and from then
 * on the saver is bound to the created job, so a save that failed after the
 * creation (moving it to another chat) is retried as a change, never as a
 * second task.
 */
export class TaskSaver {
  constructor(
    private readonly api: ApplicationApi,
    private job: Job | null,
  ) {}

  /** Whether the task exists on the platform (it was given, or created by an earlier save). */
  get created(): boolean {
    return this.job !== null;
  }

  async save(draft: TaskDraft): Promise<Job> {
    let job =
      this.job === null
        ? await this.api.createJob(taskCreation(draft))
        : await this.api.updateJob(this.job.id, taskChange(draft));
    this.job = job;
    if (draft.chatId !== null && draft.chatId !== job.chat_id) {
      job = await this.api.updateJob(job.id, { chat_id: draft.chatId });
      this.job = job;
    }
    return job;
  }
}
