import { StrictMode, Suspense, lazy } from "react";
import { createRoot } from "react-dom/client";
import { DesktopLocaleProvider, applyStartupLocale } from "@lumaro/localization";
import "./styles.css";
import { DesktopAppearanceProvider } from "./appearance";
import { installWindowGestures } from "./desktop/window-gesture";
import { installAutomationHooks } from "./platform/automation-hooks";

const StartScreen = lazy(() => import("./StartScreen"));

applyStartupLocale();
installWindowGestures();
installAutomationHooks();

const container = document.getElementById("root");
if (container) {
  createRoot(container).render(
    <StrictMode>
      <DesktopLocaleProvider>
        <DesktopAppearanceProvider>
          <Suspense fallback={null}>
            <StartScreen />
          </Suspense>
        </DesktopAppearanceProvider>
      </DesktopLocaleProvider>
    </StrictMode>,
  );
}
