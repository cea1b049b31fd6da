/**
 * The sentence a tool call is shown with, in the user's language. Every input
 * here is agent text: labelling never throws, whatever the agent sent.
 */
import { localization, t, type MessageKey, type MessageValues } from "@lumaro/localization";
import { secondPerson } from "./memory-wording";
import {
  command,
  cut,
  fileName,
  folderName,
  inputText,
  inputValue,
  lowerWords,
  page,
  quoted,
  titleWords,
} from "./label-subjects";

export interface ToolLabel {
  readonly title: string;
  readonly done: string;
  readonly brief: string;
  readonly intent?: string;
  readonly generalIntent?: string;
  readonly icon: string;
}

type Shorten = (text: string) => string | null;

interface Subject {
  readonly field: string;
  /** The placeholder of the family's specific wording. */
  readonly name: string;
  readonly shorten: Shorten;
}

interface Entry {
  readonly family: string;
  readonly icon: string;
  readonly subject?: Subject;
  readonly noIntent?: true;
}

const query: Subject = { field: "query", name: "query", shorten: quoted };
const file: Subject = { field: "path", name: "file", shorten: fileName };
const goalTitle: Subject = { field: "title", name: "title", shorten: quoted };

const ENTRIES: Readonly<Record<string, Entry>> = {
  web_search: { family: "webSearch", icon: "search", subject: query },
  web_fetch: { family: "webFetch", icon: "globe", subject: { field: "url", name: "page", shorten: page } },
  bash: { family: "bash", icon: "terminal", subject: { field: "command", name: "command", shorten: command } },
  read: { family: "read", icon: "file-text", subject: file },
  write: { family: "write", icon: "file-pen", subject: file },
  edit: { family: "edit", icon: "file-pen", subject: file },
  grep: { family: "grep", icon: "text-search", subject: { field: "pattern", name: "pattern", shorten: quoted } },
  find: { family: "find", icon: "folder-search", subject: { field: "pattern", name: "pattern", shorten: quoted } },
  ls: { family: "ls", icon: "folder", subject: { field: "path", name: "folder", shorten: folderName } },
  memory_search: { family: "history", icon: "history", subject: query },
  history_search: { family: "history", icon: "history", subject: query },
  memory_read: { family: "memoryRead", icon: "brain" },
  memory_list: { family: "memoryList", icon: "brain" },
  memory_delete: { family: "memoryDelete", icon: "brain", noIntent: true },
  current_time: { family: "time", icon: "clock" },
  composio_search: { family: "appSearch", icon: "plug", subject: query },
  set_reminder: { family: "setReminder", icon: "bell", subject: { field: "text", name: "text", shorten: quoted } },
  update_reminder: { family: "updateReminder", icon: "bell" },
  cancel_reminder: { family: "cancelReminder", icon: "bell-off" },
  list_reminders: { family: "listReminders", icon: "bell" },
  list_jobs: { family: "listJobs", icon: "calendar" },
  cancel_job: { family: "cancelJob", icon: "calendar-x" },
  delegate: { family: "delegate", icon: "users", subject: { field: "task", name: "task", shorten: quoted } },
  create_side_chat: {
    family: "sideChat",
    icon: "messages-square",
    subject: { field: "title", name: "title", shorten: quoted },
  },
  list_chats: { family: "listChats", icon: "messages-square" },
  read_chat: { family: "readChat", icon: "message-square" },
  send_chat_message: { family: "sendChatMessage", icon: "send", noIntent: true },
  list_apps: { family: "listApps", icon: "layout-grid" },
  get_app: { family: "getApp", icon: "app-window" },
  update_plan: { family: "plan", icon: "list-checks", noIntent: true },
  list_helpers: { family: "listHelpers", icon: "users" },
  stop_helper: { family: "stopHelper", icon: "circle-stop" },
  render_ui: { family: "renderUi", icon: "layout-dashboard", noIntent: true },
  validate_ui: { family: "validateUi", icon: "layout-dashboard" },
  get_platform_status: { family: "platformStatus", icon: "activity" },
  list_connected_apps: { family: "connectedApps", icon: "plug" },
  search_platform_apps: { family: "platformApps", icon: "plug", subject: query },
  show_platform_card: { family: "platformCard", icon: "square-arrow-out-up-right", noIntent: true },
  download_file: { family: "download", icon: "download", noIntent: true },
  publish_app: { family: "publishApp", icon: "upload" },
  send_file: { family: "sendFile", icon: "file-up", subject: file },
  notify_user: { family: "notify", icon: "bell-ring" },
  set_goal: { family: "setGoal", icon: "target", subject: goalTitle },
  update_goal: { family: "updateGoal", icon: "target", subject: goalTitle },
  complete_goal: { family: "completeGoal", icon: "circle-check" },
  list_goals: { family: "listGoals", icon: "target" },
  suggest_ideas: { family: "ideas", icon: "lightbulb" },
  list_ideas: { family: "listIdeas", icon: "lightbulb" },
};

/** Tools labelled by their own rules rather than by the table. */
const SPECIAL = new Set(["memory_write", "composio_execute", "schedule_job", "run_job"]);

/** Every tool name with a label of its own (the table and the special ones). */
export const LABELLED_TOOLS: readonly string[] = [...Object.keys(ENTRIES), ...SPECIAL];

const GENERIC_ICON = "wrench";

function text(family: string, form: string, values?: MessageValues): string {
  return t(`web.tools.${family}.${form}` as MessageKey, values);
}

/** A family's wording, specific when a subject is given. */
function familyLabel(family: string, icon: string, subject: MessageValues | null, noIntent = false): ToolLabel {
  const form = (name: string) => (subject ? text(family, `${name}With`, subject) : text(family, name));
  return {
    title: form("title"),
    done: form("done"),
    brief: text(family, "done"),
    intent: noIntent ? undefined : form("intent"),
    generalIntent: noIntent ? undefined : text(family, "intent"),
    icon,
  };
}

function subjectOf(subject: Subject | undefined, input: unknown): MessageValues | null {
  if (!subject) return null;
  const raw = inputText(input, subject.field);
  const shortened = raw === null ? null : subject.shorten(raw);
  return shortened === null ? null : { [subject.name]: shortened };
}

function tableLabel(name: string, entry: Entry, input: unknown): ToolLabel {
  if (name === "set_goal" && inputValue(input, "id") !== undefined)
    return tableLabel("update_goal", ENTRIES.update_goal!, input);
  const label = familyLabel(entry.family, entry.icon, subjectOf(entry.subject, input), entry.noIntent);
  if (name !== "suggest_ideas") return label;
  const ideas = inputValue(input, "ideas");
  return Array.isArray(ideas) ? { ...label, done: text("ideas", "doneCount", { count: ideas.length }) } : label;
}

function appLabel(app: string, action: string, icon: string): ToolLabel {
  if (app === "") return familyLabel("someApp", icon, null);
  const general = { app };
  const specific = action === "" ? general : { app, action };
  const form = (name: string) => (action === "" ? text("app", name, general) : text("app", `${name}With`, specific));
  return {
    title: form("title"),
    done: form("done"),
    brief: text("app", "done", general),
    intent: form("intent"),
    generalIntent: text("app", "intent", general),
    icon,
  };
}

/** "GMAIL_SEND_EMAIL" → Gmail, "send email". */
function composioLabel(input: unknown): ToolLabel {
  const slug = inputText(input, "tool");
  if (slug === null) return familyLabel("someApp", "plug", null);
  const split = slug.indexOf("_");
  const app = titleWords(split === -1 ? slug : slug.slice(0, split));
  return appLabel(app, split === -1 ? "" : lowerWords(slug.slice(split + 1)), "plug");
}

function memoryLabel(input: unknown): ToolLabel {
  const title = inputText(input, "title");
  if (title !== null) return familyLabel("memoryTitled", "brain", { title: quoted(title) }, true);
  const content = inputText(input, "content");
  if (content === null) return familyLabel("remember", "brain", null);
  const turned = localization.locale === "en" ? secondPerson(content) : null;
  if (inputValue(input, "action") === "remove")
    return familyLabel("forget", "brain", { fact: turned ?? quoted(content) });
  if (inputValue(input, "target") === "notes") return familyLabel("note", "notebook-pen", { text: quoted(content) });
  if (turned === null) return familyLabel("remember", "brain", { text: quoted(content) });
  const that = (form: string) => text("remember", form, { fact: turned });
  return {
    title: that("titleThat"),
    done: that("doneThat"),
    brief: text("remember", "done"),
    intent: that("intentThat"),
    generalIntent: text("remember", "intent"),
    icon: "brain",
  };
}

/** The "run_at" time as "{date} at {time}", or null when the agent's text is no time. */
function runAt(input: unknown): string | null {
  const raw = inputText(input, "run_at");
  if (raw === null) return null;
  const at = new Date(raw);
  if (Number.isNaN(at.getTime())) return null;
  return text("schedule", "at", {
    date: localization.formatDate(at, { month: "short", day: "numeric" }),
    time: localization.formatDate(at, { hour: "numeric", minute: "2-digit" }),
  });
}

function scheduleLabel(input: unknown): ToolLabel {
  const name = inputText(input, "name") ?? inputText(input, "instruction");
  const task = name === null ? text("schedule", "aTask") : quoted(name);
  const when = runAt(input);
  return {
    title: text("schedule", "titleWith", { task }),
    done: when === null ? text("schedule", "doneWith", { task }) : text("schedule", "doneWhen", { task, when }),
    brief: text("schedule", "brief"),
    intent: text("schedule", "intentWith", { task }),
    generalIntent: text("schedule", "intent"),
    icon: "calendar-clock",
  };
}

function runJobLabel(input: unknown): ToolLabel {
  const job = inputText(input, "job");
  const helper = job === null ? text("runJob", "aHelper") : cut(job, 48);
  const task = inputText(input, "task");
  const values = task === null ? { helper } : { helper, task: quoted(task) };
  const form = (name: string) => text("runJob", task === null ? name : `${name}With`, values);
  return {
    title: form("title"),
    done: form("done"),
    brief: text("delegate", "done"),
    intent: form("intent"),
    generalIntent: text("runJob", "intent", { helper }),
    icon: "users",
  };
}

/** "some_tool-name" → "Some tool name", the same text for every form. */
function genericLabel(name: string): ToolLabel {
  const words = lowerWords(name);
  const label = words.charAt(0).toUpperCase() + words.slice(1);
  return { title: label, done: label, brief: label, icon: GENERIC_ICON };
}

export function toolLabel(name: string, input: unknown): ToolLabel {
  const entry = Object.hasOwn(ENTRIES, name) ? ENTRIES[name] : undefined;
  if (entry) return tableLabel(name, entry, input);
  switch (name) {
    case "memory_write":
      return memoryLabel(input);
    case "composio_execute":
      return composioLabel(input);
    case "schedule_job":
      return scheduleLabel(input);
    case "run_job":
      return runJobLabel(input);
  }
  const mcp = /^mcp__(.+?)__(.*)$/s.exec(name);
  if (mcp) return appLabel(titleWords(mcp[1]!), lowerWords(mcp[2]!), "plug");
  return genericLabel(name);
}

const GLYPHS: Readonly<Record<string, string>> = {
  web_search: "🔎",
  web_fetch: "🌐",
  bash: "🔧",
  read: "📖",
  write: "📝",
  edit: "📝",
  grep: "🗂️",
  find: "🗂️",
  ls: "🗂️",
  schedule_job: "📅",
  list_jobs: "📅",
  cancel_job: "📅",
  run_job: "🤝",
  delegate: "🤝",
  list_helpers: "🤝",
  stop_helper: "🤝",
  send_file: "📤",
  current_time: "🕐",
  notify_user: "🔔",
  composio_search: "🔌",
  set_goal: "🎯",
  update_goal: "🎯",
  list_goals: "🎯",
  complete_goal: "✅",
  suggest_ideas: "💡",
  list_ideas: "💡",
};

export function toolGlyph(name: string): string {
  return Object.hasOwn(GLYPHS, name) ? GLYPHS[name]! : "⚙️";
}

/** Retries of different tools that still count as one attempt: setting and updating a goal. */
export function toolFamily(name: string): string {
  return name === "set_goal" || name === "update_goal" ? "goal" : name;
}
