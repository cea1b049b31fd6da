import { Component, type ErrorInfo, type ReactNode } from "react";
import { t } from "@lumaro/localization";
import { captureApplicationException } from "../analytics";
import "./app.css";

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
    const message = error instanceof Error ? error.message : String(error);
    return (
      <main className="error-boundary" data-testid="error-boundary">
        <h1 className="gate__wordmark">Lumaro</h1>
        <p className="error-boundary__message" role="alert">
          {message}
        </p>
        <button type="button" className="ui-button" onClick={() => (this.props.reload ?? (() => window.location.reload()))()}>
          {t("desktop.boundary.reload")}
        </button>
      </main>
    );
  }
}
