import { nativeFetch } from "./native-fetch-instance";

declare global {
  interface Window {
    __lumaroAutomation?: { readonly nativeFetch: typeof fetch };
  }
}

/**
 * Only while a WebDriver session drives the page (the shell allows one only
 * when started for automation): hands the page's own transport to the
 * driver's scripts, so that benchmarks measure the real path into a stream
 * reader. A page not under automation gets nothing.
 */
export function installAutomationHooks(): void {
  if (!navigator.webdriver) return;
  Object.defineProperty(window, "__lumaroAutomation", { value: Object.freeze({ nativeFetch }) });
}
