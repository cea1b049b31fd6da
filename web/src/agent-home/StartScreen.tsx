import { useEffect, useState } from "react";
import { DRAG_REGION_ATTRIBUTE } from "./desktop/window-gesture";
import { getVersion } from "./native";
import StartStatus from "./StartStatus";

/** Shown while the desktop workspace is not there yet: the wordmark and version. */
export default function StartScreen() {
  const [version, setVersion] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    getVersion().then(
      (value) => live && setVersion(value),
      () => live && setVersion(null),
    );
    return () => {
      live = false;
    };
  }, []);

  return (
    <main className="start-screen" style={{ background: "var(--background)", color: "var(--foreground)" }}>
      <div className="start-screen__titlebar" {...{ [DRAG_REGION_ATTRIBUTE]: "" }} />
      <h1 className="start-screen__wordmark">Lumaro</h1>
      {version && (
        <p className="start-screen__version" data-testid="application-version">
          {version}
        </p>
      )}
      <StartStatus />
    </main>
  );
}
