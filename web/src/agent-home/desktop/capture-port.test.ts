import { afterEach, describe, expect, it } from "vitest";
import { captureScreenshot, screenshotFile, startDictation } from "./capture-port";

/** The shell's side of the bridge, answering every call with `answer`. */
function answerWith(answer: { ok: true; value: unknown } | { ok: false; error: string }) {
  const commands: string[] = [];
  const onCall = (event: Event) => {
    event.preventDefault();
    const call = JSON.parse((event as CustomEvent<string>).detail) as { id: number; cmd: string };
    commands.push(call.cmd);
    const detail = JSON.stringify({ id: call.id, ...answer });
    queueMicrotask(() => document.dispatchEvent(new CustomEvent("lumaro-ipc-reply", { detail })));
  };
  document.addEventListener("lumaro-ipc-call", onCall);
  removers.push(() => document.removeEventListener("lumaro-ipc-call", onCall));
  return commands;
}
const removers: (() => void)[] = [];

function bytesOf(file: File): Promise<number[]> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve([...new Uint8Array(reader.result as ArrayBuffer)]);
    reader.onerror = () => reject(reader.error);
    reader.readAsArrayBuffer(file);
  });
}
afterEach(() => removers.splice(0).forEach((remove) => remove()));

describe("screen capture and dictation ports", () => {
  it("turns the capture's byte array into a PNG file whose name has no colon", async () => {
    const commands = answerWith({ ok: true, value: [137, 80, 78, 71, 0, 255] });
    const file = await captureScreenshot();
    expect(commands).toEqual(["capture_screenshot"]);
    expect(file?.type).toBe("image/png");
    expect(await bytesOf(file!)).toEqual([137, 80, 78, 71, 0, 255]);
    expect(file?.name).toMatch(/^Screenshot \d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.\d{3}Z\.png$/);
    expect(screenshotFile([], new Date("2026-01-05T14:03:07.123Z")).name).toBe(
      "Screenshot 2026-01-05T14-03-07.123Z.png",
    );
  });

  it("gives nothing when no picture was taken, and the shell's text when capture failed", async () => {
    answerWith({ ok: true, value: null });
    await expect(captureScreenshot()).resolves.toBeUndefined();
    removers.splice(0).forEach((remove) => remove());
    answerWith({ ok: false, error: "Screenshot cancelled or screen recording permission is unavailable." });
    await expect(captureScreenshot()).rejects.toBe(
      "Screenshot cancelled or screen recording permission is unavailable.",
    );
  });

  it("passes the shell's refusal of dictation on as its plain text", async () => {
    const commands = answerWith({
      ok: false,
      error: "Dictation is not available on this system. Type your message instead.",
    });
    await expect(startDictation()).rejects.toBe(
      "Dictation is not available on this system. Type your message instead.",
    );
    expect(commands).toEqual(["start_dictation"]);
  });
});
