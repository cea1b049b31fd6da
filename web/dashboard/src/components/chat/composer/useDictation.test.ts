import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ScriptedRecognizer } from "./dictation.support";
import { useDictation } from "./useDictation";

afterEach(() => {
  delete (globalThis as { webkitSpeechRecognition?: unknown }).webkitSpeechRecognition;
  ScriptedRecognizer.made = [];
  vi.restoreAllMocks();
});

const onPlatform = (platform: string) => vi.spyOn(navigator, "platform", "get").mockReturnValue(platform);

describe("useDictation", () => {
  it("on Linux never calls the native command: the engine's recognizer, or no dictation at all", () => {
    onPlatform("Linux x86_64");
    const startNative = vi.fn(() => Promise.resolve());
    const options = { onPhrase: vi.fn(), onError: vi.fn(), startNative };
    expect(renderHook(() => useDictation(options)).result.current.supported).toBe(false);

    (globalThis as { webkitSpeechRecognition?: unknown }).webkitSpeechRecognition = ScriptedRecognizer;
    const { result } = renderHook(() => useDictation(options));
    expect(result.current.supported).toBe(true);
    act(() => result.current.start());
    expect(startNative).not.toHaveBeenCalled();
    expect(ScriptedRecognizer.made).toHaveLength(1);
    expect(result.current.listening).toBe(true);
    expect(options.onError).not.toHaveBeenCalled();
  });

  it("on macOS hands the native refusal text, string or error, to onError and never listens", async () => {
    onPlatform("MacIntel");
    for (const refusal of [
      "Dictation is not available on this system. Type your message instead.",
      new Error("closed"),
    ]) {
      const onError = vi.fn();
      const { result } = renderHook(() =>
        useDictation({ onPhrase: vi.fn(), onError, startNative: () => Promise.reject(refusal) }),
      );
      expect(result.current.supported).toBe(true);
      await act(async () => result.current.start());
      expect(onError).toHaveBeenCalledWith(typeof refusal === "string" ? refusal : refusal.message);
      expect(result.current.listening).toBe(false);
    }
  });

  it("is unsupported without native dictation or a browser recognizer", () => {
    const { result } = renderHook(() => useDictation({ onPhrase: vi.fn(), onError: vi.fn() }));
    expect(result.current.supported).toBe(false);
    act(() => result.current.start());
  });

  it("uses one prefixed browser recognizer: final phrases, interim words, and the end", () => {
    (globalThis as { webkitSpeechRecognition?: unknown }).webkitSpeechRecognition = ScriptedRecognizer;
    const onPhrase = vi.fn();
    const { result, unmount } = renderHook(() => useDictation({ onPhrase, onError: vi.fn() }));
    expect(result.current.supported).toBe(true);
    act(() => result.current.start());
    act(() => result.current.start());
    expect(ScriptedRecognizer.made).toHaveLength(1);
    const recognizer = ScriptedRecognizer.made[0]!;
    expect(recognizer).toMatchObject({ continuous: true, interimResults: true, lang: navigator.language });
    expect(result.current.listening).toBe(true);

    act(() =>
      recognizer.results(1, [
        ["skipped", true],
        [" hello there ", true],
        ["  ", false],
        ["how", false],
        ["are", false],
      ]),
    );
    expect(onPhrase.mock.calls).toEqual([["hello there"]]);
    expect(result.current.interim).toBe("how are");

    act(() => result.current.stop());
    expect(result.current).toMatchObject({ listening: false, interim: "" });
    act(() => result.current.start());
    expect(ScriptedRecognizer.made).toHaveLength(2);
    unmount();
    expect(ScriptedRecognizer.made[1]!.abort).toHaveBeenCalled();
  });

  it("reports recognition errors with their messages and ignores no-speech and aborted", () => {
    (globalThis as { webkitSpeechRecognition?: unknown }).webkitSpeechRecognition = ScriptedRecognizer;
    const onError = vi.fn();
    const { result } = renderHook(() => useDictation({ onPhrase: vi.fn(), onError }));
    act(() => result.current.start());
    const recognizer = ScriptedRecognizer.made[0]!;
    for (const code of [
      "no-speech",
      "aborted",
      "not-allowed",
      "service-not-allowed",
      "audio-capture",
      "network",
      "bad-grammar",
    ]) {
      act(() => recognizer.onerror?.({ error: code }));
    }
    expect(onError.mock.calls.map(([message]) => message)).toEqual([
      "Microphone access is blocked. Allow it in your browser to dictate.",
      "Microphone access is blocked. Allow it in your browser to dictate.",
      "No microphone was found.",
      "Dictation needs an internet connection.",
      "Dictation stopped unexpectedly.",
    ]);
  });
});
