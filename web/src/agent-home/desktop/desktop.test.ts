import { act, render } from "@testing-library/react";
import { createElement } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  APPLICATION_MENU_ACTIONS,
  isApplicationMenuAction,
  useApplicationMenu,
  type MenuSubscribe,
} from "./application-menu";
import { externalAddress, openExternal } from "./external-link";
import { DRAG_REGION_ATTRIBUTE, handleWindowGesture } from "./window-gesture";

describe("external links", () => {
  it.each([
    ["HTTPS://Example.COM/a b", "https://example.com/a%20b"],
    ["mailto:someone@example.com", "mailto:someone@example.com"],
    ["file:///etc/passwd", null],
    ["javascript:alert(1)", null],
    ["ftp://example.com", null],
    ["not a url", null],
  ])("%s gives %s", (input, expected) => {
    expect(externalAddress(input)).toBe(expected);
  });

  it("rejects an unsupported address without calling the shell", async () => {
    const calls = vi.fn();
    document.addEventListener("lumaro-ipc-call", calls);
    await expect(openExternal("file:///etc/passwd")).rejects.toMatchObject({
      key: "desktop.link.unsupported",
      message: "This link cannot be opened.",
    });
    expect(calls).not.toHaveBeenCalled();
    document.removeEventListener("lumaro-ipc-call", calls);
  });
});

describe("window gesture", () => {
  afterEach(() => document.body.replaceChildren());

  function press(target: Element, detail = 1, button = 0) {
    const event = new MouseEvent("mousedown", { button, detail, bubbles: true, cancelable: true });
    Object.defineProperty(event, "target", { value: target });
    const send = vi.fn(() => Promise.resolve(null));
    handleWindowGesture(event, send);
    return { send, prevented: event.defaultPrevented };
  }

  it("drags on a press and toggles maximize on a double click inside a drag region only", () => {
    document.body.innerHTML = `<header ${DRAG_REGION_ATTRIBUTE}><span id=title>Chat</span><button id=b>x</button><div data-no-drag><i id=nodrag></i></div></header><main id=outside></main>`;
    const title = document.getElementById("title")!;
    expect(press(title).send).toHaveBeenCalledWith("window_action", { action: "startDragging" });
    expect(press(title, 2).send).toHaveBeenCalledWith("window_action", { action: "toggleMaximize" });
    expect(press(title).prevented).toBe(true);
    for (const [target, button] of [
      [document.getElementById("b")!, 0],
      [document.getElementById("nodrag")!, 0],
      [document.getElementById("outside")!, 0],
      [title, 2],
    ] as const) {
      expect(press(target, 1, button).send).not.toHaveBeenCalled();
    }
  });
});

describe("application menu", () => {
  it("knows exactly the five actions", () => {
    expect(APPLICATION_MENU_ACTIONS).toEqual(["settings", "about", "pause", "new-side-chat", "search"]);
    expect(isApplicationMenuAction("quit")).toBe(false);
    expect(isApplicationMenuAction("search")).toBe(true);
  });

  function Probe(props: {
    subscribe: MenuSubscribe;
    onAction: (a: string) => void;
    report: (e: string | null) => void;
  }) {
    props.report(useApplicationMenu(props.subscribe, props.onAction));
    return null;
  }

  it("calls the latest handler, unsubscribes on unmount, even when the subscription settles late", async () => {
    let emit: (action: "about") => void = () => undefined;
    const stop = vi.fn();
    let settle: () => void = () => undefined;
    const subscribe: MenuSubscribe = (listener) => {
      emit = listener as typeof emit;
      return new Promise((resolve) => (settle = () => resolve(stop)));
    };
    const first = vi.fn();
    const second = vi.fn();
    const view = render(createElement(Probe, { subscribe, onAction: first, report: () => undefined }));
    view.rerender(createElement(Probe, { subscribe, onAction: second, report: () => undefined }));
    emit("about");
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledWith("about");
    view.unmount();
    await act(async () => settle());
    expect(stop).toHaveBeenCalledTimes(1);
  });

  it("reports a failure's message, or the generic text when it is not an error", async () => {
    for (const [failure, text] of [
      [new Error("no shell"), "no shell"],
      ["plain string", "Desktop menu actions are unavailable."],
    ] as const) {
      const reports: (string | null)[] = [];
      render(
        createElement(Probe, {
          subscribe: () => Promise.reject(failure),
          onAction: () => undefined,
          report: (e) => reports.push(e),
        }),
      );
      await act(async () => undefined);
      expect(reports.at(-1)).toBe(text);
    }
  });
});
