/** Test support: a browser speech recognizer the test drives by hand. */
import { vi } from "vitest";

/** A browser recognizer the test drives by hand. */
export class ScriptedRecognizer {
  static made: ScriptedRecognizer[] = [];
  continuous = false;
  interimResults = false;
  lang = "";
  onstart: (() => void) | null = null;
  onend: (() => void) | null = null;
  onerror: ((event: { error: string }) => void) | null = null;
  onresult: ((event: unknown) => void) | null = null;
  start = vi.fn(() => this.onstart?.());
  stop = vi.fn(() => this.onend?.());
  abort = vi.fn();
  constructor() {
    ScriptedRecognizer.made.push(this);
  }
  results(resultIndex: number, results: [string, boolean][]) {
    this.onresult?.({ resultIndex, results: results.map(([transcript, isFinal]) => ({ isFinal, 0: { transcript } })) });
  }
}

/** Offers the scripted recognizer as the engine's prefixed one; the returned function takes it away. */
export function offerRecognizer(): () => void {
  (globalThis as { webkitSpeechRecognition?: unknown }).webkitSpeechRecognition = ScriptedRecognizer;
  return () => {
    delete (globalThis as { webkitSpeechRecognition?: unknown }).webkitSpeechRecognition;
    ScriptedRecognizer.made = [];
  };
}
