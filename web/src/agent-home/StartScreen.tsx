import { START_NOTE_CLASS, START_SCREEN_CLASS, WORDMARK_CLASS } from "./gate-classes";

/**
 * The wordmark alone, where the appearance gate shows it, with its note's line kept empty. index.html
 * carries the same markup, so the window shows it before any script runs.
 */
export function StartScreen() {
  return (
    <main className={START_SCREEN_CLASS} aria-busy="true">
      <h1 className={WORDMARK_CLASS}>Lumaro</h1>
      <p className={`invisible ${START_NOTE_CLASS}`} aria-hidden="true">
        {"\u00a0"}
      </p>
    </main>
  );
}
