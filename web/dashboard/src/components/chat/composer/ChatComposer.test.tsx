import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MessageInput } from "../../../lib/chat/attachments";
import { ChatComposer, type ChatComposerProps } from "./ChatComposer";
import { ScriptedRecognizer, offerRecognizer } from "./dictation.support";
import {
  MB,
  attachmentRecord,
  fakePlatform,
  fileOf,
  json,
  problem,
  renderWithProviders,
  uploadedName,
} from "./composer.support";

beforeEach(() => window.history.replaceState(null, "", "#/home"));
afterEach(cleanup);

function composer(props: Partial<ChatComposerProps> = {}) {
  const onSend = vi.fn<(input: MessageInput) => Promise<void>>(async () => undefined);
  const onStop = vi.fn();
  const element = (
    <ChatComposer chatId="c1" agentName="Nova" status="ready" busy={false} onSend={onSend} onStop={onStop} {...props} />
  );
  return { element, onSend, onStop };
}

function setUp(props: Partial<ChatComposerProps> = {}, platform = fakePlatform()) {
  const { element, onSend, onStop } = composer(props);
  const view = renderWithProviders(element, platform);
  return { ...view, onSend, onStop, element };
}

const field = () => screen.getByRole<HTMLTextAreaElement>("textbox", { name: "Message Nova" });
const type = (text: string) => fireEvent.change(field(), { target: { value: text } });
const press = (key: string, init: KeyboardEventInit & { keyCode?: number } = {}) =>
  fireEvent.keyDown(field(), { key, ...init });
const pick = (...files: File[]) => fireEvent.change(screen.getByTestId("composer-file-input"), { target: { files } });
const paste = (...files: File[]) => fireEvent.paste(field(), { clipboardData: { files, types: ["Files"] } });
const tileNames = () =>
  within(screen.queryByTestId("composer-attachments") ?? document.createElement("ul"))
    .queryAllByRole("button")
    .map((button) => button.getAttribute("aria-label"));
const toast = (text: string) => screen.findByText(text, {}, { timeout: 3000 });

/** An answer the test gives later. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((settle) => (resolve = settle));
  return { promise, resolve };
}

describe("attaching files", () => {
  it("refuses a fifth file with the capacity text", async () => {
    setUp();
    pick(...["a", "b", "c", "d"].map((name) => fileOf(`${name}.txt`, 10)));
    pick(fileOf("e.txt", 10));
    expect(tileNames()).toEqual(["Remove a.txt", "Remove b.txt", "Remove c.txt", "Remove d.txt"]);
    expect(await toast("You can attach up to 4 files to a message.")).toBeTruthy();
  });

  it("keeps two 6 MB files and drops a 12 MB one with the size text", async () => {
    setUp();
    pick(fileOf("one.pdf", 6 * MB), fileOf("big.mov", 12 * MB), fileOf("two.pdf", 6 * MB));
    expect(tileNames()).toEqual(["Remove one.pdf", "Remove two.pdf"]);
    expect(await toast("Files can be up to 10 MB each.")).toBeTruthy();
  });

  it("takes pasted and dropped files, and removes them by their button or by Backspace in an empty field", () => {
    setUp();
    paste(fileOf("pasted.png", 10, "image/png"));
    fireEvent.drop(screen.getByTestId("chat-composer"), {
      dataTransfer: { files: [fileOf("dropped.txt", 10), fileOf("second.txt", 10)], types: ["Files"] },
    });
    expect(tileNames()).toEqual(["Remove pasted.png", "Remove dropped.txt", "Remove second.txt"]);
    fireEvent.click(screen.getByRole("button", { name: "Remove dropped.txt" }));
    press("Backspace");
    expect(tileNames()).toEqual(["Remove pasted.png"]);
    type("x");
    press("Backspace");
    expect(tileNames()).toEqual(["Remove pasted.png"]);
  });

  it("adds a screenshot, says why a capture failed, and ignores a declined one", async () => {
    const { runtime } = setUp();
    const openMenu = async () => {
      fireEvent.click(screen.getByRole("button", { name: "Add to your message" }));
      fireEvent.click(await screen.findByRole("menuitem", { name: "Take a screenshot" }));
    };
    runtime.captureScreenshot.mockResolvedValueOnce(fileOf("Screenshot 2026-01-05T14-03-07.123Z.png", 10, "image/png"));
    await openMenu();
    await waitFor(() => expect(tileNames()).toEqual(["Remove Screenshot 2026-01-05T14-03-07.123Z.png"]));

    runtime.captureScreenshot.mockRejectedValueOnce(new DOMException("Denied", "NotAllowedError"));
    await openMenu();
    runtime.captureScreenshot.mockRejectedValueOnce(
      "Screenshot cancelled or screen recording permission is unavailable.",
    );
    await openMenu();
    expect(await toast("Screenshot cancelled or screen recording permission is unavailable.")).toBeTruthy();
    expect(screen.queryByText("Denied")).toBeNull();
  });
});

describe("keys of the field", () => {
  it.each([
    { name: "Enter sends", init: {}, sends: true },
    { name: "Shift+Enter does not", init: { shiftKey: true }, sends: false },
    { name: "Enter while an input method composes does not", init: { isComposing: true }, sends: false },
    { name: "Enter of WebKit's composition key code does not", init: { keyCode: 229 }, sends: false },
  ])("$name", async ({ init, sends }) => {
    const { onSend } = setUp();
    type("Book the table");
    press("Enter", init);
    await act(async () => undefined);
    expect(onSend.mock.calls).toEqual(sends ? [[{ text: "Book the table", attachments: [] }]] : []);
  });

  it("sends nothing for a blank text or while the composer is disabled", async () => {
    const { onSend, rerender } = setUp();
    type("   ");
    press("Enter");
    type("Hello");
    rerender(composer({ disabled: true }).element);
    fireEvent.submit(screen.getByTestId("chat-composer"));
    await act(async () => undefined);
    expect(onSend).not.toHaveBeenCalled();
  });

  it("offers stop while a reply runs and the field is empty, and send once there is something to send", () => {
    const { onStop } = setUp({ busy: true });
    fireEvent.click(screen.getByRole("button", { name: "Stop" }));
    expect(onStop).toHaveBeenCalledTimes(1);
    type("And also this");
    expect(screen.queryByRole("button", { name: "Stop" })).toBeNull();
    expect(screen.getByRole("button", { name: "Send" })).toBeTruthy();
  });

  it("shows no button while idle with nothing written", () => {
    setUp();
    expect(screen.queryByRole("button", { name: "Send" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Stop" })).toBeNull();
  });
});

describe("the skill picker", () => {
  const skills = [
    { id: "s1", name: "Research", source: "github", enabled: true, description: "Digs into a topic" },
    { id: "s2", name: "Recipes", source: "github", enabled: false, description: null },
    { id: "s3", name: "Pre-read", source: "github", enabled: true, description: null },
    { id: "s4", name: "Travel", source: "github", enabled: true, description: null },
  ];
  const withSkills = () => {
    const platform = fakePlatform();
    platform.on("GET /api/agents/skills/installed", () => json(skills));
    return setUp({}, platform);
  };
  const options = () => screen.queryAllByRole("option").map((option) => option.firstChild?.textContent);
  const highlighted = () => screen.getByRole("option", { selected: true }).firstChild?.textContent;

  it('lists the enabled skills matching "/re" and closes once a space follows', async () => {
    withSkills();
    type("/re");
    await waitFor(() => expect(options()).toEqual(["Research", "Pre-read"]));
    type("/re ");
    expect(screen.queryByTestId("skill-picker")).toBeNull();
  });

  it("moves the highlight round with the arrows and picks with Enter or Tab", async () => {
    const { onSend } = withSkills();
    type("/re");
    await waitFor(() => expect(highlighted()).toBe("Research"));
    press("ArrowUp");
    expect(highlighted()).toBe("Pre-read");
    press("ArrowDown");
    expect(highlighted()).toBe("Research");
    press("Enter");
    expect(field().value).toBe("Use the Research skill to ");
    expect(field().selectionStart).toBe("Use the Research skill to ".length);
    type("/tr");
    await waitFor(() => expect(highlighted()).toBe("Travel"));
    press("Tab");
    expect(field().value).toBe("Use the Travel skill to ");
    expect(onSend).not.toHaveBeenCalled();
  });

  it("stays closed after Escape until the text stops matching", async () => {
    withSkills();
    type("/re");
    await screen.findByTestId("skill-picker");
    press("Escape");
    expect(screen.queryByTestId("skill-picker")).toBeNull();
    type("/res");
    expect(screen.queryByTestId("skill-picker")).toBeNull();
    type("");
    type("/");
    expect(await screen.findByTestId("skill-picker")).toBeTruthy();
  });

  it("says when nothing matches and links to the skills", async () => {
    withSkills();
    type("/zz");
    expect(await screen.findByText("No matching skills.")).toBeTruthy();
    expect(screen.getByRole("link", { name: "Add skills" }).getAttribute("href")).toContain("/apps?tab=skills");
  });

  it('"Use a skill" starts the search with the field focused', async () => {
    withSkills();
    fireEvent.click(screen.getByRole("button", { name: "Add to your message" }));
    fireEvent.click(await screen.findByRole("menuitem", { name: "Use a skill" }));
    expect(field().value).toBe("/");
    await waitFor(() => expect(document.activeElement).toBe(field()));
    await waitFor(() => expect(options()).toEqual(["Research", "Pre-read", "Travel"]));
  });

  it("is not offered by the plain composer", async () => {
    const platform = fakePlatform();
    setUp({ plain: true }, platform);
    type("/re");
    await act(async () => undefined);
    expect(screen.queryByTestId("skill-picker")).toBeNull();
    expect(screen.queryByRole("button", { name: "Add to your message" })).toBeNull();
    expect(platform.count("GET /api/agents/skills/installed")).toBe(0);
  });
});

describe("sending", () => {
  it("uploads the files, hands over text and records, records the event and empties the draft", async () => {
    const view = setUp();
    pick(fileOf("a.png", 10, "image/png"), fileOf("b.txt", 10));
    type("  Look at these  ");
    press("Enter");
    await waitFor(() => expect(view.onSend).toHaveBeenCalledTimes(1));
    const input = view.onSend.mock.calls[0]![0];
    expect(input.text).toBe("Look at these");
    expect(input.attachments.map((record) => record.filename).sort()).toEqual(["a.png", "b.txt"]);
    expect(view.invalidated.filter((key) => JSON.stringify(key) === '["agent-files"]')).toHaveLength(2);
    expect(view.runtime.analytics.messageSubmitted).toHaveBeenCalledWith(2, "chat");
    await waitFor(() => expect(field().value).toBe(""));
    expect(tileNames()).toEqual([]);
  });

  it("sends once while an upload runs, and keeps what was added meanwhile", async () => {
    const platform = fakePlatform();
    const bigUpload = deferred<Response>();
    platform.on("POST /api/agents/chats/c1/attachments", (init) =>
      uploadedName(init) === "big.mov" ? bigUpload.promise : json(attachmentRecord(init), 201),
    );
    const view = setUp({}, platform);
    pick(fileOf("big.mov", 9 * MB, "video/quicktime"));
    type("Cut this down");
    press("Enter");
    await screen.findByTestId("composer-submitting");
    press("Enter");
    fireEvent.submit(screen.getByTestId("chat-composer"));
    paste(fileOf("screenshot.png", 10, "image/png"));
    type("Cut this down, and");
    expect(platform.count("POST /api/agents/chats/c1/attachments")).toBe(1);

    await act(async () => bigUpload.resolve(json({ ...attachmentRecord({}), filename: "big.mov" }, 201)));
    await waitFor(() => expect(view.onSend).toHaveBeenCalledTimes(1));
    expect(view.onSend.mock.calls[0]![0].attachments.map((record) => record.filename)).toEqual(["big.mov"]);
    await waitFor(() => expect(screen.queryByTestId("composer-submitting")).toBeNull());
    expect(tileNames()).toEqual(["Remove screenshot.png"]);
    expect(field().value).toBe("Cut this down, and");
    expect(platform.count("POST /api/agents/chats/c1/attachments")).toBe(1);
  });

  it("holds a second Enter until the hand-over settles", async () => {
    const view = setUp();
    const handOver = deferred<void>();
    view.onSend.mockReturnValueOnce(handOver.promise);
    type("Once");
    press("Enter");
    press("Enter");
    await act(async () => undefined);
    expect(view.onSend).toHaveBeenCalledTimes(1);
    await act(async () => handOver.resolve());
    expect(field().value).toBe("");
  });

  it.each([
    { name: "its own", answer: () => problem(413, "The file is too large."), text: "The file is too large." },
    { name: "the general", answer: () => Promise.reject(new TypeError("")), text: "Your files couldn't be uploaded." },
  ])("keeps the draft when an upload fails, with $name text", async ({ answer, text }) => {
    const platform = fakePlatform();
    platform.on("POST /api/agents/chats/c1/attachments", answer);
    const view = setUp({}, platform);
    pick(fileOf("a.png", 10, "image/png"));
    type("Here");
    press("Enter");
    expect(await toast(text)).toBeTruthy();
    expect(view.runtime.analytics.exception).toHaveBeenCalledTimes(1);
    expect(view.onSend).not.toHaveBeenCalled();
    expect(view.runtime.analytics.messageSubmitted).not.toHaveBeenCalled();
    expect(field().value).toBe("Here");
    expect(tileNames()).toEqual(["Remove a.png"]);
  });

  it("keeps the draft when the hand-over is refused", async () => {
    const view = setUp();
    view.onSend.mockRejectedValueOnce(new Error("offline"));
    type("Try me");
    press("Enter");
    await waitFor(() => expect(view.runtime.analytics.exception).toHaveBeenCalledTimes(1));
    expect(field().value).toBe("Try me");
    expect(screen.getByRole("button", { name: "Send" })).toBeTruthy();
  });
});

describe("dictation", () => {
  it("shows interim words after the text, appends each phrase with one space, and stops when sending", async () => {
    const takeAway = offerRecognizer();
    try {
      const { onSend } = setUp();
      fireEvent.click(screen.getByRole("button", { name: "Dictate" }));
      const recognizer = ScriptedRecognizer.made[0]!;
      expect(screen.getByRole("textbox", { name: "Listening…" })).toBeTruthy();
      act(() => recognizer.results(0, [["Book a table", true]]));
      act(() =>
        recognizer.results(1, [
          ["Book a table", true],
          ["for", false],
          ["two", false],
        ]),
      );
      const dictated = screen.getByRole<HTMLTextAreaElement>("textbox", { name: "Listening…" });
      expect(dictated.value).toBe("Book a table for two");
      act(() =>
        recognizer.results(1, [
          ["Book a table", true],
          ["for two", true],
        ]),
      );
      expect(dictated.value).toBe("Book a table for two");
      expect(screen.getByRole("button", { name: "Stop dictating" })).toBeTruthy();
      fireEvent.keyDown(dictated, { key: "Enter" });
      await waitFor(() => expect(onSend).toHaveBeenCalledWith({ text: "Book a table for two", attachments: [] }));
      expect(recognizer.stop).toHaveBeenCalled();
      expect(field().value).toBe("");
    } finally {
      takeAway();
    }
  });
});

describe("the draft", () => {
  it("survives leaving the conversation and coming back, per chat", () => {
    const view = setUp();
    type("Half a thought");
    pick(fileOf("a.txt", 10));
    view.rerender(null);
    view.rerender(composer({ chatId: "c2" }).element);
    expect(field().value).toBe("");
    view.rerender(composer().element);
    expect(field().value).toBe("Half a thought");
    expect(tileNames()).toEqual(["Remove a.txt"]);
  });

  it("focuses the field on open when asked", () => {
    setUp({ autoFocus: true });
    expect(document.activeElement).toBe(field());
  });
});
