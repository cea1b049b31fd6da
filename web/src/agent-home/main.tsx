import { StrictMode, Suspense, lazy } from "react";
import { createRoot } from "react-dom/client";
import { DesktopLocaleProvider, applyStartupLocale } from "@lumaro/localization";
import "./styles.css";
import { DesktopAppearanceProvider } from "./appearance";
import { installWindowGestures } from "./desktop/window-gesture";

const StartScreen = lazy(() => import("./StartScreen"));

applyStartupLocale();
installWindowGestures();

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
