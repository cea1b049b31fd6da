import { StrictMode, Suspense, lazy } from "react";
import { createRoot } from "react-dom/client";
import "./styles.css";
import { installWindowGestures } from "./desktop/window-gesture";

const StartScreen = lazy(() => import("./StartScreen"));

installWindowGestures();

const container = document.getElementById("root");
if (container) {
  createRoot(container).render(
    <StrictMode>
      <Suspense fallback={null}>
        <StartScreen />
      </Suspense>
    </StrictMode>,
  );
}
