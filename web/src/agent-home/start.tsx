import { StrictMode, Suspense, type ComponentType } from "react";
import { createRoot } from "react-dom/client";
import { DesktopLocaleProvider, applyStartupLocale, type LanguageAccount } from "@lumaro/localization";
import { AnalyticsChoice } from "./analytics";
import { DesktopAppearanceProvider } from "./appearance";
import { ApplicationErrorBoundary } from "./app/ApplicationErrorBoundary";
import { installWindowGestures } from "./desktop/window-gesture";
import { StartScreen } from "./StartScreen";

export const ROOT_MISSING = "Application root is missing.";

/** The sign-in session as the language choice's account, when it can keep a language. */
export function languageAccount(auth: unknown): LanguageAccount | null {
  return auth !== null && typeof (auth as Partial<LanguageAccount> | undefined)?.changeLanguage === "function"
    ? (auth as LanguageAccount)
    : null;
}

export interface StartOptions {
  readonly document?: Document;
  readonly app: ComponentType;
  /** The signed-in account whose language the choice is saved to. */
  readonly account: () => LanguageAccount | null;
}

/**
 * Starts the window's application: the start-up locale first, then the
 * providers around the application and the analytics consent banner, then
 * the window gestures. Fails when the page has no root element.
 */
export function startApplication({ document: doc = document, app: App, account }: StartOptions): () => void {
  applyStartupLocale({ document: doc });
  const container = doc.getElementById("root");
  if (container === null) throw new Error(ROOT_MISSING);
  const root = createRoot(container);
  root.render(
    <StrictMode>
      <DesktopLocaleProvider account={account}>
        <ApplicationErrorBoundary>
          <DesktopAppearanceProvider>
            <Suspense fallback={<StartScreen />}>
              <App />
            </Suspense>
            <AnalyticsChoice />
          </DesktopAppearanceProvider>
        </ApplicationErrorBoundary>
      </DesktopLocaleProvider>
    </StrictMode>,
  );
  const stopGestures = installWindowGestures(doc);
  return () => {
    stopGestures();
    root.unmount();
  };
}
