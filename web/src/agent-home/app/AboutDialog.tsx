import { useEffect, useState } from "react";
import { t } from "@lumaro/localization";
import { InformationDialog } from "@lumaro/ui";

type VersionState = { phase: "loading" } | { phase: "ready"; version: string } | { phase: "failed"; message: string };

function failureText(error: unknown): string {
  if (error instanceof Error && error.message !== "") return error.message;
  if (typeof error === "string" && error !== "") return error;
  return t("desktop.about.unavailable");
}

/** The application's About dialog; it asks for the version when it opens. */
export function AboutDialog({ getVersion, onClose }: { getVersion: () => Promise<string>; onClose: () => void }) {
  const [state, setState] = useState<VersionState>({ phase: "loading" });
  useEffect(() => {
    let live = true;
    getVersion().then(
      (version) => live && setState({ phase: "ready", version }),
      (error: unknown) => live && setState({ phase: "failed", message: failureText(error) }),
    );
    return () => {
      live = false;
    };
  }, [getVersion]);
  const status =
    state.phase === "loading"
      ? t("desktop.about.loading")
      : state.phase === "ready"
        ? t("desktop.about.version", { version: state.version })
        : state.message;
  return (
    <InformationDialog
      open
      onClose={onClose}
      title="Lumaro"
      description={t("desktop.about.description")}
      closeLabel={t("common.close")}
      testId="about-dialog"
    >
      <p
        className="m-0 text-[13px] tabular-nums"
        role={state.phase === "failed" ? "alert" : "status"}
        data-testid="about-version"
      >
        {status}
      </p>
    </InformationDialog>
  );
}
