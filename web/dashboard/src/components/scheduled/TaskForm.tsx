import { useQueryClient } from "@tanstack/react-query";
import { useRef, useState } from "react";
import { toast } from "sonner";
import { useApplicationApi, type Job } from "@lumaro/client";
import { errorText } from "@lumaro/core";
import { t } from "@lumaro/localization";
import { FormActions } from "@lumaro/ui";
import { DEFAULT_REPEAT, buildRepeat, type RepeatChoice } from "../../lib/scheduled/cron";
import { formRepeat } from "../../lib/scheduled/form-schedule";
import { schedulePreview } from "../../lib/scheduled/sentences";
import { TaskSaver } from "../../lib/scheduled/task-save";
import { deviceTimeZone } from "../../lib/scheduled/zones";
import { queryKeys } from "../../lib/query-keys";
import { FIELD_CLASS, LABEL_CLASS, RepeatFields, SchedulePreview } from "./RepeatFields";
import { useSideChatList } from "./useScheduled";

export const PROMPT_LIMIT = 4000;
export const NAME_LIMIT = 128;

/** A task to start from: its name, instructions and schedule. */
export interface TaskTemplate {
  readonly name: string;
  readonly prompt: string;
  readonly repeat: RepeatChoice;
}

export interface TaskFormProps {
  readonly job: Job | null;
  readonly template?: TaskTemplate | null;
  readonly agentName: string;
  onDone(): void;
  onCancel(): void;
}

/**
 * The form of a task. An existing task's schedule is written only once the
 * user touches the repeat fields, so saving a new name never moves it.
 */
export function TaskForm({ job, template = null, agentName, onDone, onCancel }: TaskFormProps) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const [opened] = useState(() => Date.now());
  const zone = deviceTimeZone();
  const readable = job === null ? null : formRepeat(job, opened, zone);
  const [prompt, setPrompt] = useState(job?.prompt ?? template?.prompt ?? "");
  const [name, setName] = useState(job?.name ?? template?.name ?? "");
  const [repeat, setRepeat] = useState<RepeatChoice>(readable ?? template?.repeat ?? DEFAULT_REPEAT);
  const [touched, setTouched] = useState(job === null);
  const [chatChoice, setChatChoice] = useState("");
  const [saving, setSaving] = useState(false);
  const saver = useRef(new TaskSaver(api, job));
  const chats = useSideChatList(false);

  const cron = touched ? buildRepeat(repeat) : null;
  const error = touched && cron === null ? t("scheduled.error.noDays") : null;
  let preview: string;
  if (!touched)
    preview = readable === null ? t("scheduled.keepsSchedule") : (schedulePreview(buildRepeat(repeat) ?? "") ?? "");
  else preview = cron === null ? "" : (schedulePreview(cron) ?? t("scheduled.choose"));
  const canSave = prompt.trim() !== "" && error === null && preview !== "" && !saving;

  const save = async () => {
    if (!canSave) return;
    const created = saver.current.created;
    setSaving(true);
    try {
      await saver.current.save({
        name,
        prompt,
        schedule: cron,
        chatId: chatChoice === "" ? null : chatChoice,
        timeZone: zone,
      });
      toast.success(t(job === null && !created ? "scheduled.task.scheduled" : "scheduled.task.saved"));
      onDone();
    } catch (failure) {
      toast.error(errorText(failure) || t("scheduled.task.saveFailed"));
    } finally {
      setSaving(false);
      void queryClient.invalidateQueries({ queryKey: queryKeys.jobs });
    }
  };

  const otherChats = (chats.data ?? []).filter((chat) => chat.chat_id !== job?.chat_id);
  return (
    <form
      className="grid gap-4"
      data-testid="task-form"
      onSubmit={(event) => {
        event.preventDefault();
        void save();
      }}
    >
      <label className={LABEL_CLASS}>
        {t("scheduled.task.prompt", { name: agentName })}
        <textarea
          className={`${FIELD_CLASS} min-h-24`}
          maxLength={PROMPT_LIMIT}
          value={prompt}
          onChange={(event) => setPrompt(event.target.value)}
        />
      </label>
      <label className={LABEL_CLASS}>
        {t("tasks.field.name")}
        <input
          className={FIELD_CLASS}
          maxLength={NAME_LIMIT}
          value={name}
          onChange={(event) => setName(event.target.value)}
        />
      </label>
      <RepeatFields
        value={repeat}
        onChange={(next) => {
          setRepeat(next);
          setTouched(true);
        }}
      />
      <SchedulePreview text={preview} error={error} />
      <label className={LABEL_CLASS}>
        {t("scheduled.task.delivery")}
        <select className={FIELD_CLASS} value={chatChoice} onChange={(event) => setChatChoice(event.target.value)}>
          <option value="">{t(job?.chat_id ? "scheduled.task.currentChat" : "scheduled.task.ownChat")}</option>
          {otherChats.map((chat) => (
            <option key={chat.chat_id} value={chat.chat_id}>
              {chat.title ?? t("scheduled.task.newChat")}
            </option>
          ))}
        </select>
        <span className="font-normal">{t("scheduled.task.deliveryDetail")}</span>
      </label>
      <FormActions
        className=""
        cancelLabel={t("scheduled.cancel")}
        onCancel={onCancel}
        submitLabel={saving ? t("scheduled.saving") : t("scheduled.save")}
        submitDisabled={!canSave}
      />
    </form>
  );
}
