import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import type { ChatComposerProps } from "./composer/ChatComposer";
import type { ChatMessageProps } from "./messages/ChatMessage";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { answers, page } from "../../../../packages/client/test/fixtures";
import { post, requestState, runEvents, settle } from "../../lib/chat/hub-harness";
import { row } from "../../lib/chat/test-fixtures";
import { conversationPlatform, mountConversation, problem } from "./conversation.support";
import { WINDOW_STEP } from "./thread/useThreadWindow";

// What each send handed back to the composer, in order.
const handovers = vi.hoisted((): Promise<void>[] => []);

// The composer and the message renderer are their own components: small stand-ins drive and show the thread here.
vi.mock("./composer/ChatComposer", () => ({
  ChatComposer: ({ onSend, onStop }: ChatComposerProps) => (
    <form
      onSubmit={(event) => {
        event.preventDefault();
        const field = event.currentTarget.elements.namedItem("text") as HTMLInputElement;
        handovers.push(Promise.resolve(onSend({ text: field.value, attachments: [] })));
        field.value = "";
      }}
    >
      <input name="text" aria-label="Message" />
      <button type="submit">Send</button>
      <button type="button" onClick={onStop}>
        Stop
      </button>
    </form>
  ),
}));
vi.mock("./messages/ChatMessage", () => ({
  ChatMessage: ({ message }: ChatMessageProps) => (
    <p data-role={message.role}>
      {message.parts.flatMap((part) => (part.type === "text" ? [part.text] : [])).join("\n")}
    </p>
  ),
}));

const r1 = runEvents("chat-1", "r1");
const scrolled = vi.fn();

beforeEach(() => {
  Element.prototype.scrollIntoView = scrolled;
});
afterEach(() => {
  cleanup();
  scrolled.mockReset();
});

async function say(text: string) {
  fireEvent.change(screen.getByLabelText("Message"), { target: { value: text } });
  fireEvent.click(screen.getByRole("button", { name: "Send" }));
  await act(settle);
}

const shownIds = () =>
  [...document.querySelectorAll("[data-message-id]")].map((element) => element.getAttribute("data-message-id"));

describe("sending in a conversation", () => {
  it("delivers a message sent while a reply streams as a steering message, never a second reply stream", async () => {
    const c = mountConversation();
    const replies = vi.spyOn(c.stream().transport, "sendMessages");
    await say("Hello");
    await waitFor(() => expect(c.platform.sentTexts()).toEqual(["Hello"]));
    c.send(requestState("chat-1", "1-1", "assigned", "r1", "e1"), r1.start(), r1.delta("Hi there"));
    await screen.findByText("Hi there");

    await say("Also this");
    await waitFor(() => expect(c.platform.sentTexts()).toEqual(["Hello", "Also this"]));
    expect(screen.getByText("Also this")).toBeTruthy();
    c.send(requestState("chat-1", "1-2", "assigned", "r1", "e2"), r1.delta(", and more"), r1.end());
    await screen.findByText("Hi there, and more");
    await act(settle);
    expect(replies).toHaveBeenCalledTimes(1);
    expect(screen.getAllByText("Also this")).toHaveLength(1);
  });

  it("hands a message over once the chat has taken it, not when its reply ends, so the composer is free meanwhile", async () => {
    const c = mountConversation();
    await say("Hello");
    c.send(requestState("chat-1", "1-1", "assigned", "r1", "e1"), r1.start(), r1.delta("Hi there"));
    await screen.findByText("Hi there");
    let handedOver = false;
    void handovers.at(-1)!.then(() => (handedOver = true));
    await act(settle);
    expect(handedOver).toBe(true);
  });

  it("shows a sent message once while its reply streams, when the stored history already holds it", async () => {
    const c = mountConversation();
    await say("Hello");
    c.send(requestState("chat-1", "1-1", "assigned", "r1", "e1"), r1.start(), r1.delta("Hi there"));
    await screen.findByText("Hi there");
    act(() => c.storedHistory([row({ role: "user", id: "e1", request_id: "1-1", run_id: "r1", content: "Hello" })]));
    await act(settle);
    expect(screen.getByText("Hi there")).toBeTruthy();
    expect(screen.getAllByText("Hello")).toHaveLength(1);
  });

  it("keeps a steering message that failed as an error notice, whose retry sends it under the same id", async () => {
    const platform = conversationPlatform();
    const c = mountConversation({ platform });
    await say("Hello");
    c.send(requestState("chat-1", "1-1", "assigned", "r1", "e1"), r1.start(), r1.delta("Working"));
    await screen.findByText("Working");
    const accept = platform.calls.length;
    platform.on("POST /api/agents/chats/*/messages", () => problem(503, "The platform is busy."));
    await say("Also this");
    const notice = await screen.findByTestId("run-error");
    expect(notice.textContent).toContain("The reply stopped early");
    expect(notice.textContent).toContain("The platform is busy.");
    platform.on("POST /api/agents/chats/*/messages", () => ({ chat_id: "chat-1", request_id: "1-2" }));
    fireEvent.click(within(notice).getByRole("button", { name: "Try again" }));
    await waitFor(() => expect(screen.queryByTestId("run-error")).toBeNull());
    const ids = platform.calls
      .slice(accept)
      .filter((call) => call.path.endsWith("/messages"))
      .map((call) => (call.body as { client_id: string }).client_id);
    expect(ids).toHaveLength(2);
    expect(ids[1]).toBe(ids[0]);
  });

  it("follows a run that starts while the conversation is idle, and again when the conversation is shown afresh", async () => {
    const c = mountConversation();
    c.send(r1.start(), r1.delta("From elsewhere"));
    await screen.findByText("From elsewhere");
    c.remount();
    c.send(r1.delta(", still going"));
    await screen.findByText("From elsewhere, still going");
    expect(shownIds()).toEqual(["r1"]);
  });

  it("holds a post that arrives during a reply until the reply has finished", async () => {
    const c = mountConversation();
    await say("Hello");
    c.send(requestState("chat-1", "1-1", "assigned", "r1", "e1"), r1.start(), r1.delta("Working"));
    await screen.findByText("Working");
    c.send(post("chat-1", "p1"));
    await act(settle);
    expect(screen.queryByText("Posted")).toBeNull();
    c.send(r1.end());
    await screen.findByText("Posted");
    expect(shownIds().indexOf("p1")).toBeGreaterThan(shownIds().indexOf("r1"));
  });

  it("remembers a message sent again, so that its notice stays away when the conversation is shown again", async () => {
    const c = mountConversation();
    await say("Hello");
    c.send(requestState("chat-1", "1-1", "unanswered"));
    expect(await screen.findByText("Your message wasn't answered")).toBeTruthy();
    expect(screen.getByText("Your agent couldn't answer this message. Send it again when you're ready.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Send again" }));
    await waitFor(() => expect(c.platform.sentTexts()).toEqual(["Hello", "Hello"]));
    expect(screen.queryByText("Your message wasn't answered")).toBeNull();

    c.remount();
    await act(settle);
    expect(screen.queryByText("Your message wasn't answered")).toBeNull();
  });

  it("says an unconfirmed delivery, and its recheck looks the request up again", async () => {
    const platform = conversationPlatform();
    let lookups = 0;
    platform.on("GET /api/agents/chats/*/requests/*", () => {
      lookups += 1;
      const unknown = { chat_id: "chat-1", request_id: "1-1", run_id: null, input_entry_id: null };
      return { ...unknown, source: null, label: null, error: null, status: "unknown", reason: "unknown_or_expired" };
    });
    mountConversation({ platform });
    await say("Hello");
    expect(await screen.findByText("Delivery is unconfirmed")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Check message status" }));
    await waitFor(() => expect(lookups).toBe(2));
  });

  it("puts the stored reply in place of a live one that lost a word while the platform restarted", async () => {
    const c = mountConversation();
    await say("Write it out");
    c.send(
      requestState("chat-1", "1-1", "assigned", "r1", "u1"),
      r1.start(),
      r1.delta("Sure."),
      r1.responseEnd("a1"),
      r1.delta("one", "seg-2"),
    );
    await screen.findByText(/one/);
    // "two" was stored but never sent: the platform died in between, and carries the run on after its restart.
    await c.reconnect();
    c.send(
      r1.start(),
      r1.delta(" three", "seg-2"),
      r1.responseEnd("a2", "seg-2"),
      r1.end(),
      r1.persisted(["a1", "a2"]),
    );
    await act(settle);
    act(() =>
      c.storedHistory([
        row({ role: "user", id: "u1", run_id: "r1", request_id: "1-1", content: "Write it out" }),
        row({ role: "assistant", id: "a1", run_id: "r1", content: "Sure." }),
        row({ role: "assistant", id: "a2", run_id: "r1", content: "one two three" }),
      ]),
    );
    await act(settle);
    expect(await screen.findByText(/one two three/)).toBeTruthy();
  }, 15_000);

  it("shows a failed stop as a notice", async () => {
    const platform = conversationPlatform();
    platform.on("POST /api/agents/chats/*/interrupt", () => problem(503, "Unavailable"));
    const c = mountConversation({ platform });
    await say("Hello");
    c.send(requestState("chat-1", "1-1", "assigned", "r1", "e1"), r1.start(), r1.delta("Working"));
    fireEvent.click(screen.getByRole("button", { name: "Stop" }));
    expect(await screen.findByText("Couldn't stop the reply. Check your connection and try again.")).toBeTruthy();
  });

  it.each([
    { case: "as the last message", after: [] },
    {
      case: "with a helper's result stored after it",
      after: [row({ role: "custom", id: "j1", custom_type: "job-result", label: "Research helper", content: "Facts" })],
    },
  ])('offers Continue after a stopped reply ($case), which sends "Continue"', async ({ after }) => {
    const platform = conversationPlatform();
    const stopped = { ...page([]).items, run_id: "r9", chat_id: "chat-1", source: "chat", label: null };
    platform.on("GET /api/agents/activity", (call) =>
      page(
        call.query.get("state") === "done"
          ? [
              {
                ...stopped,
                status: "stopped",
                error: "interrupted",
                started_at: "2026-01-01T10:00:00.000Z",
                ended_at: "2026-01-01T10:01:00.000Z",
                step_count: 0,
                response_entry_ids: ["a1"],
              },
            ]
          : [],
      ),
    );
    const history = [
      row({ role: "user", id: "u1", run_id: "r9", content: "Do it" }),
      row({ role: "assistant", id: "a1", run_id: "r9", content: "Starting" }),
      ...after,
    ];
    mountConversation({ platform, history });
    expect(await screen.findByText("Stopped.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Continue" }));
    await waitFor(() => expect(platform.sentTexts()).toEqual(["Continue"]));
  });
});

describe("the thread's content", () => {
  it("greets an empty conversation with the agent's name", async () => {
    mountConversation();
    expect(await screen.findByText("Hi, I'm Nova.")).toBeTruthy();
  });

  it("offers up to three new ideas under the greeting; one that fails to start is a notice", async () => {
    const platform = conversationPlatform();
    const ideas = ["Plan a trip", "Learn a song", "Read more", "Sleep early"].map((title, i) => ({
      ...answers.ideasView.items[0]!,
      id: `idea-${i}`,
      title,
    }));
    platform.on("GET /api/agents/ideas", () => ({ ...answers.ideasView, items: ideas, new_count: 4 }));
    platform.on("POST /api/agents/ideas/*/start", () => problem(503, "Unavailable"));
    mountConversation({ platform });
    const offered = await screen.findByTestId("greeting-ideas");
    expect(
      within(offered)
        .getAllByRole("button")
        .map((button) => button.textContent),
    ).toEqual(["💡Plan a trip", "💡Learn a song", "💡Read more"]);
    expect(within(offered).getByRole("link", { name: "All ideas" }).getAttribute("href")).toBe("#/ideas");
    fireEvent.click(within(offered).getByRole("button", { name: /Learn a song/ }));
    expect(await screen.findByText("Couldn't start this idea. Try again.")).toBeTruthy();
    expect(platform.calls.some((call) => call.path === "/api/agents/ideas/idea-1/start")).toBe(true);
  });

  it("opens the about tab from the header while idle, and the activity tab while a reply runs", async () => {
    const c = mountConversation();
    const identity = await screen.findByTestId("chat-header-identity");
    expect(identity.getAttribute("aria-label")).toBe("Nova, Ready. View Nova");
    fireEvent.click(identity);
    await waitFor(() => expect(window.location.hash).toBe("#/home?panel=about"));
    await say("Hello");
    c.send(requestState("chat-1", "1-1", "assigned", "r1", "e1"), r1.start(), r1.delta("Hi"));
    await screen.findByText("Hi");
    fireEvent.click(identity);
    await waitFor(() => expect(window.location.hash).toBe("#/home?panel=activity"));
  });

  it("draws a date line before the first message of each day", async () => {
    const history = [
      row({ role: "user", id: "d1", content: "one", created_at: "2026-01-01T10:00:00.000Z" }),
      row({ role: "user", id: "d2", content: "two", created_at: "2026-01-01T10:05:00.000Z" }),
      row({ role: "user", id: "d3", content: "three", created_at: "2026-01-03T10:00:00.000Z" }),
    ];
    mountConversation({ history });
    const lines = await screen.findAllByTestId("date-line");
    expect(lines).toHaveLength(2);
    expect(lines[1]!.nextElementSibling?.getAttribute("data-message-id")).toBe("d3");
  });

  it.each([
    { where: "the main conversation", subtitle: undefined, shown: true },
    { where: "a side chat", subtitle: "Trip", shown: false },
  ])("shows the setup checklist below task posts in $where: $shown", async ({ subtitle, shown }) => {
    const history = [row({ role: "custom", custom_type: "post", source: "task", content: "Your digest" })];
    mountConversation({ history, subtitle });
    await screen.findByText("Your digest");
    await act(settle);
    if (!shown) return expect(screen.queryByTestId("setup-checklist")).toBeNull();
    const checklist = await screen.findByTestId("setup-checklist");
    expect(checklist.textContent).toContain("Get to know Nova");
    expect(checklist.textContent).toContain("0 of 2");
    expect(shownIds().at(-1)).toBe(history[0]!.id);
    expect(
      checklist.compareDocumentPosition(screen.getByText("Your digest")) & Node.DOCUMENT_POSITION_PRECEDING,
    ).toBeTruthy();
  });
});

describe("focusing a message from the route", () => {
  const history = [
    row({ role: "user", id: "f1", content: "first" }),
    row({ role: "user", id: "f2", entry_id: "entry-2", content: "second" }),
  ];

  it("removes an unknown message parameter and scrolls nowhere", async () => {
    mountConversation({ history, route: "/home?message=nope&panel=about" });
    await screen.findByText("second");
    await waitFor(() => expect(window.location.hash).toBe("#/home?panel=about"));
    await act(settle);
    expect(scrolled).not.toHaveBeenCalled();
  });

  it("scrolls a message named by its entry id to the centre and highlights it", async () => {
    mountConversation({ history, route: "/home?message=entry-2" });
    await waitFor(() => expect(scrolled).toHaveBeenCalledWith({ behavior: "smooth", block: "center" }));
    expect(window.location.hash).toBe("#/home");
    expect(document.querySelector('[data-message-id="f2"]')!.getAttribute("data-highlighted")).toBe("true");
  });

  it("keeps a long history out of the page until it is needed, and brings in an old message to focus it", async () => {
    const long = Array.from({ length: 300 }, (_, i) => row({ role: "user", id: `m${i}`, content: `message ${i}` }));
    const c = mountConversation({ history: long });
    await screen.findByText("message 299");
    expect(shownIds()).toHaveLength(WINDOW_STEP);
    const log = screen.getByTestId("thread-log");
    // Going down near the top (as the log does on its way to the bottom) adds nothing; going up there does.
    for (const top of [50, 600]) fireEvent.scroll(log, { target: { scrollTop: top } });
    expect(shownIds()).toHaveLength(WINDOW_STEP);
    fireEvent.scroll(log, { target: { scrollTop: 0 } });
    await waitFor(() => expect(shownIds()).toHaveLength(2 * WINDOW_STEP));
    expect(shownIds().at(-1)).toBe("m299");
    c.view.unmount();
    mountConversation({ history: long, route: "/home?message=m3" });
    await waitFor(() => expect(scrolled).toHaveBeenCalled());
    expect(document.querySelector('[data-message-id="m3"]')!.getAttribute("data-highlighted")).toBe("true");
  });
});
