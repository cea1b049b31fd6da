import { Component, type ReactNode } from "react";
import type { FileRecord } from "../../../lib/files/file-kinds";
import { UnavailableView } from "../UnavailableView";

interface Props {
  readonly file: FileRecord;
  /** The view's own failure text. */
  readonly failure: string;
  readonly children?: ReactNode;
}

/** A viewer that throws, or whose code cannot be loaded, shows its failure text with a retry. */
export class ViewerBoundary extends Component<Props, { failed: boolean; attempt: number }> {
  override state = { failed: false, attempt: 0 };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  override render() {
    if (this.state.failed) {
      return (
        <UnavailableView
          file={this.props.file}
          title={this.props.failure}
          onRetry={() => this.setState(({ attempt }) => ({ failed: false, attempt: attempt + 1 }))}
        />
      );
    }
    return (
      <div key={this.state.attempt} className="contents">
        {this.props.children}
      </div>
    );
  }
}
