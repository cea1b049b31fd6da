import { Component, type ErrorInfo, type ReactNode } from "react";
import { t } from "@lumaro/localization";
import { captureApplicationException } from "../analytics";
import { BUTTON_CLASS } from "@lumaro/ui";
import { WORDMARK_CLASS } from "../gate-classes";
import { errorText } from "@lumaro/core";

interface BoundaryProps {
  readonly children?: ReactNode;
  /** Reloads the page; tests give their own. */
  readonly reload?: () => void;
  readonly report?: (error: unknown) => void;
}

/** Replaces the whole window when rendering fails, with a way to reload. */
export class ApplicationErrorBoundary extends Component<BoundaryProps, { error: unknown }> {
  override state: { error: unknown } = { error: null };

  static getDerivedStateFromError(error: unknown) {
    return { error: error ?? new Error(String(error)) };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error("Lumaro could not render.", error, info.componentStack);
    (this.props.report ?? captureApplicationException)(error);
  }

  override render() {
    const { error } = this.state;
    if (error === null) return this.props.children;
    const message = errorText(error);
    return (
      <main
        className="flex h-full flex-col items-center justify-center gap-3 p-6 text-center"
        data-testid="error-boundary"
      >
        <h1 className={WORDMARK_CLASS}>Lumaro</h1>
        <p className="m-0 max-w-[480px] text-[14px] wrap-anywhere" role="alert">
          {message}
        </p>
        <button
          type="button"
          className={BUTTON_CLASS}
          onClick={() => (this.props.reload ?? (() => window.location.reload()))()}
        >
          {t("desktop.boundary.reload")}
        </button>
      </main>
    );
  }
}
