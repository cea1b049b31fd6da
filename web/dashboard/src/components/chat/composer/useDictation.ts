import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "@lumaro/core";
import { t } from "@lumaro/localization";

/** The part of the Web Speech API the hook uses. */
interface RecognitionResult {
  readonly isFinal: boolean;
  readonly 0: { readonly transcript: string };
}
interface RecognitionEvent {
  readonly resultIndex: number;
  readonly results: ArrayLike<RecognitionResult>;
}
interface Recognition {
  continuous: boolean;
  interimResults: boolean;
  lang: string;
  onstart: (() => void) | null;
  onend: (() => void) | null;
  onerror: ((event: { error: string }) => void) | null;
  onresult: ((event: RecognitionEvent) => void) | null;
  start(): void;
  stop(): void;
  abort(): void;
}
type RecognitionConstructor = new () => Recognition;

function recognizerClass(): RecognitionConstructor | undefined {
  const scope = globalThis as {
    SpeechRecognition?: RecognitionConstructor;
    webkitSpeechRecognition?: RecognitionConstructor;
  };
  return scope.SpeechRecognition ?? scope.webkitSpeechRecognition;
}

function errorMessage(code: string): string | null {
  switch (code) {
    case "no-speech":
    case "aborted":
      return null;
    case "not-allowed":
    case "service-not-allowed":
      return t("chat.dictation.blocked");
    case "audio-capture":
      return t("chat.dictation.noMicrophone");
    case "network":
      return t("chat.dictation.offline");
    default:
      return t("chat.dictation.failed");
  }
}

/**
 * Whether the shell can start the system's own dictation. Only macOS has one
 * that types into the focused field; elsewhere "start_dictation" always
 * refuses, so the webview's recognizer (when the engine offers one) is used.
 */
export function hasNativeDictation(): boolean {
  return /^Mac/.test(navigator.platform);
}

export interface DictationOptions {
  onPhrase: (phrase: string) => void;
  onError: (message: string) => void;
  startNative?: () => Promise<void>;
}

/**
 * Dictation for the composer: the desktop's own when `startNative` is given
 * and the system has one (its refusal text goes to `onError`), else the
 * browser's speech recognition. Without either, `supported` is false and the
 * composer shows no microphone.
 */
export function useDictation({ onPhrase, onError, startNative: offered }: DictationOptions) {
  const startNative = offered && hasNativeDictation() ? offered : undefined;
  const [listening, setListening] = useState(false);
  const [interim, setInterim] = useState("");
  const recognizer = useRef<Recognition | null>(null);
  const handlers = useRef({ onPhrase, onError });
  handlers.current = { onPhrase, onError };

  const supported = startNative !== undefined || recognizerClass() !== undefined;

  const start = useCallback(() => {
    if (startNative) {
      startNative().catch((reason: unknown) => {
        handlers.current.onError(errorText(reason));
      });
      return;
    }
    const Recognizer = recognizerClass();
    if (!Recognizer || recognizer.current) return;
    const active = new Recognizer();
    active.continuous = true;
    active.interimResults = true;
    active.lang = navigator.language;
    active.onstart = () => setListening(true);
    active.onend = () => {
      recognizer.current = null;
      setListening(false);
      setInterim("");
    };
    active.onerror = (event) => {
      const message = errorMessage(event.error);
      if (message) handlers.current.onError(message);
    };
    active.onresult = (event) => {
      const pending: string[] = [];
      for (let i = event.resultIndex; i < event.results.length; i += 1) {
        const result = event.results[i]!;
        const text = result[0].transcript.trim();
        if (!text) continue;
        if (result.isFinal) handlers.current.onPhrase(text);
        else pending.push(text);
      }
      setInterim(pending.join(" "));
    };
    recognizer.current = active;
    active.start();
  }, [startNative]);

  const stop = useCallback(() => recognizer.current?.stop(), []);

  useEffect(() => () => recognizer.current?.abort(), []);

  return { supported, listening: startNative ? false : listening, interim: startNative ? "" : interim, start, stop };
}
