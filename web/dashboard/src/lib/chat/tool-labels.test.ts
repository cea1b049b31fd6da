import { localization } from "@lumaro/localization";
import { afterEach, describe, expect, it } from "vitest";
import { stepResult } from "./step-results";
import { LABELLED_TOOLS, toolGlyph, toolLabel } from "./tool-labels";

afterEach(() => localization.setLocale("en"));

describe("labels of agent text that cannot be parsed", () => {
  // The home conversation is rebuilt from history at every start: one throw here would show the error screen each time.
  it.each([
    { name: "web_fetch", input: { url: "https://shop.example/50%off" }, title: "Reading shop.example/50%off" },
    {
      name: "web_fetch",
      input: { url: "https://www.shop.example/a/%E0%A4%A" },
      title: "Reading shop.example/%E0%A4%A",
    },
    { name: "web_fetch", input: { url: "not a url at all" }, title: "Reading not a url at all" },
    { name: "schedule_job", input: { name: "Standup", run_at: "next Monday" }, done: "Scheduled 'Standup'" },
    { name: "schedule_job", input: { run_at: "" }, done: "Scheduled a task" },
    { name: "suggest_ideas", input: { ideas: "three" }, done: "Came up with ideas" },
    { name: "read", input: "{not json", title: "Reading a file" },
    { name: "read", input: null, title: "Reading a file" },
    { name: "read", input: { path: 42 }, title: "Reading a file" },
    { name: "read", input: { path: "///" }, title: "Reading a file" },
    { name: "composio_execute", input: { tool: ["GMAIL"] }, title: "Using an app" },
    { name: "", input: {}, title: "" },
  ])("$name with $input", ({ name, input, title, done }) => {
    const label = toolLabel(name, input);
    if (title !== undefined) expect(label.title).toBe(title);
    if (done !== undefined) expect(label.done).toBe(done);
  });

  it.each([
    { name: "list_goals", text: '[{"id":"g1","title":"Run a marathon"},{"id":"g2","ti', result: undefined },
    { name: "list_goals", text: "[not json", result: undefined },
    { name: "list_goals", text: '{"goals":[]}', result: undefined },
    { name: "list_goals", text: '[{"id":"g1"},{"id":"g2"}]', result: "2 goals" },
  ])("a $name preview $text", ({ name, text, result }) => {
    expect(stepResult(name, text)).toBe(result);
  });
});

describe("tool label table", () => {
  it.each([
    {
      name: "web_search",
      input: { query: "  flights   to\n Lisbon " },
      want: {
        title: "Searching the web for 'flights to Lisbon'",
        done: "Searched the web for 'flights to Lisbon'",
        brief: "Searched the web",
        intent: "search the web for 'flights to Lisbon'",
        generalIntent: "search the web",
      },
    },
    {
      name: "web_search",
      input: { query: "   " },
      want: { title: "Searching the web", done: "Searched the web", intent: "search the web" },
    },
    {
      name: "web_search",
      input: { query: "a".repeat(46) + "  b" + "c".repeat(10) },
      want: { title: `Searching the web for '${"a".repeat(46)}…'` },
    },
    {
      name: "bash",
      input: { command: `${"a".repeat(38)} bc` },
      want: { title: `Running \`${"a".repeat(38)}…\``, done: `Ran \`${"a".repeat(38)}…\`` },
    },
    { name: "bash", input: { command: "ls -la" }, want: { title: "Running `ls -la`", brief: "Ran a command" } },
    { name: "read", input: { path: "/home/me/notes.md/" }, want: { title: "Reading notes.md", done: "Read notes.md" } },
    { name: "ls", input: { path: "." }, want: { title: "Listing a folder" } },
    { name: "ls", input: { path: "src/lib" }, want: { title: "Listing lib" } },
    {
      name: "web_fetch",
      input: { url: "https://www.example.com/docs/Caf%C3%A9%20menu" },
      want: { title: "Reading example.com/Café menu" },
    },
    { name: "web_fetch", input: { url: "https://example.com/" }, want: { title: "Reading example.com" } },
    { name: "memory_search", input: { query: "trip" }, want: { title: "Searching past conversations for 'trip'" } },
    {
      name: "memory_delete",
      input: {},
      want: { title: "Forgetting a memory", intent: undefined, generalIntent: undefined },
    },
    { name: "update_plan", input: { steps: [] }, want: { done: "Updated the plan", intent: undefined } },
    { name: "set_goal", input: { title: "Run" }, want: { title: "Setting the goal 'Run'" } },
    {
      name: "set_goal",
      input: { id: "g1", title: "Run" },
      want: { title: "Updating the goal 'Run'", brief: "Updated a goal" },
    },
    {
      name: "suggest_ideas",
      input: { ideas: [{}, {}, {}] },
      want: { title: "Coming up with ideas", done: "Came up with 3 ideas", brief: "Came up with ideas" },
    },
    {
      name: "run_job",
      input: { job: "Researcher", task: "find flights" },
      want: {
        title: "Asking Researcher to 'find flights'",
        done: "Asked Researcher to 'find flights'",
        brief: "Asked a helper",
        generalIntent: "ask Researcher",
      },
    },
    { name: "run_job", input: {}, want: { title: "Asking a helper", intent: "ask a helper" } },
    {
      name: "composio_execute",
      input: { tool: "GOOGLECALENDAR_CREATE_EVENT" },
      want: {
        title: "Using Googlecalendar to create event",
        brief: "Used Googlecalendar",
        generalIntent: "use Googlecalendar",
      },
    },
    { name: "composio_execute", input: { tool: "SLACK" }, want: { title: "Using Slack", done: "Used Slack" } },
    { name: "composio_execute", input: {}, want: { title: "Using an app" } },
    {
      name: "mcp__github__create_issue",
      input: {},
      want: { title: "Using Github to create issue", done: "Used Github to create issue" },
    },
    {
      name: "my_custom-tool name",
      input: {},
      want: {
        title: "My custom tool name",
        done: "My custom tool name",
        brief: "My custom tool name",
        intent: undefined,
        icon: "wrench",
      },
    },
    {
      name: "schedule_job",
      input: { instruction: "water the plants" },
      want: {
        title: "Scheduling 'water the plants'",
        done: "Scheduled 'water the plants'",
        brief: "Scheduled a task",
        intent: "schedule 'water the plants'",
        generalIntent: "schedule a task",
      },
    },
    {
      name: "memory_write",
      input: { title: "Trip plans", content: "x" },
      want: { title: "Saving 'Trip plans' to memory", intent: undefined },
    },
    {
      name: "memory_write",
      input: { content: "The user lives in Lisbon" },
      want: {
        title: "Remembering that you live in Lisbon",
        brief: "Remembered something",
        intent: "remember that you live in Lisbon",
      },
    },
    {
      name: "memory_write",
      input: { content: "user's sister is Ana" },
      want: { title: "Remembering that your sister is Ana" },
    },
    {
      name: "memory_write",
      input: { content: "The user watches films" },
      want: { title: "Remembering that you watch films" },
    },
    {
      name: "memory_write",
      input: { content: "the user flies often" },
      want: { title: "Remembering that you fly often" },
    },
    {
      name: "memory_write",
      input: { content: "The user misses home" },
      want: { title: "Remembering that you miss home" },
    },
    {
      name: "memory_write",
      input: { content: "The User Has a cat" },
      want: { title: "Remembering that you have a cat" },
    },
    { name: "memory_write", input: { content: "Likes tea" }, want: { title: "Remembering 'Likes tea'" } },
    {
      name: "memory_write",
      input: { content: "The user is vegan", action: "remove" },
      want: { title: "Forgetting you are vegan" },
    },
    { name: "memory_write", input: { content: "Vegan", action: "remove" }, want: { title: "Forgetting 'Vegan'" } },
    {
      name: "memory_write",
      input: { content: "Buy milk", target: "notes" },
      want: { title: "Noting 'Buy milk'", done: "Noted 'Buy milk'" },
    },
    {
      name: "memory_write",
      input: {},
      want: { title: "Remembering", done: "Remembered something", intent: "remember" },
    },
  ])("$name with $input", ({ name, input, want }) => {
    const label = toolLabel(name, input);
    for (const [field, value] of Object.entries(want)) expect(label[field as keyof typeof label], field).toBe(value);
  });

  it("dates a scheduled task by its run_at time", () => {
    expect(toolLabel("schedule_job", { name: "Standup", run_at: "2026-03-05T14:30:00" }).done).toMatch(
      /^Scheduled 'Standup' for Mar 5 at 2:30\sPM$/u,
    );
  });

  it("words labels in Spanish, keeping a remembered fact as quoted text", () => {
    localization.setLocale("es");
    expect(toolLabel("memory_write", { content: "The user lives in Lisbon" }).title).toBe(
      "Recordando «The user lives in Lisbon»",
    );
    expect(toolLabel("web_search", { query: "vuelos" }).done).toBe("Buscó «vuelos» en la web");
    expect(toolLabel("run_job", {}).title).toBe("Pidiendo ayuda a un ayudante");
  });

  it.each(["en", "es"] as const)(
    "every labelled tool has all its wording in %s, with and without a subject",
    (locale) => {
      localization.setLocale(locale);
      const subject = {
        query: "q",
        url: "https://a.example/b",
        command: "ls",
        path: "a/b",
        pattern: "p",
        text: "t",
        task: "do it",
        title: "T",
        content: "c",
        job: "J",
        tool: "APP_DO",
        name: "N",
        ideas: [1],
      };
      for (const name of LABELLED_TOOLS) {
        for (const input of [{}, subject]) {
          const label = toolLabel(name, input);
          for (const text of [label.title, label.done, label.brief, label.intent, label.generalIntent]) {
            if (text === undefined) continue;
            expect(text, `${name} ${JSON.stringify(input)}`).not.toMatch(/web\.tools\.|[{}]/);
          }
        }
      }
      expect(LABELLED_TOOLS).toHaveLength(52);
    },
  );

  it.each([
    ["web_search", "🔎"],
    ["update_goal", "🎯"],
    ["mcp__x__y", "⚙️"],
    ["constructor", "⚙️"],
  ])("glyph of %s", (name, glyph) => {
    expect(toolGlyph(name)).toBe(glyph);
  });
});
