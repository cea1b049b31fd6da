import type { ToolStateRequest, ToolStateResponse } from "@lumaro/client";
import type { ToolBounds } from "../../application/runtime";

export interface SurfacePorts {
  mount(
    document: string,
    bounds: ToolBounds,
    handler?: (request: ToolStateRequest) => Promise<ToolStateResponse>,
    channel?: string,
    onEscape?: () => void,
  ): Promise<string>;
  update(label: string, bounds: ToolBounds): Promise<void>;
  unmount(label: string): Promise<void>;
}

export interface Frames {
  request(run: () => void): number;
  cancel(handle: number): void;
}

/**
 * Keeps one tool surface over its placeholder: mounts it where the
 * placeholder is, then sends its newest rectangle one update at a time,
 * measuring at most once a frame, and unmounts it when stopped, even when the
 * mount was still on its way.
 */
export class SurfacePlacement {
  private label: string | null = null;
  private stopped = false;
  private revision = 0;
  private sent = 0;
  private sending = false;
  private frame: number | null = null;
  private newest: ToolBounds;

  constructor(
    private readonly ports: SurfacePorts,
    private readonly measure: () => ToolBounds,
    private readonly frames: Frames,
    private readonly onFailure: () => void,
  ) {
    this.newest = measure();
  }

  async start(
    document: string,
    handler?: (request: ToolStateRequest) => Promise<ToolStateResponse>,
    channel?: string,
    onEscape?: () => void,
  ): Promise<void> {
    const mountedAt = this.revision;
    let label: string;
    try {
      label = await this.ports.mount(document, this.newest, handler, channel, onEscape);
    } catch {
      if (!this.stopped) this.onFailure();
      return;
    }
    if (this.stopped) {
      this.ports.unmount(label).catch(() => undefined);
      return;
    }
    this.label = label;
    this.sent = mountedAt;
    void this.flush();
  }

  /** Asks for a measurement in the next frame; requests in between are merged. */
  schedule = (): void => {
    if (this.frame !== null || this.stopped) return;
    this.frame = this.frames.request(() => {
      this.frame = null;
      this.newest = this.measure();
      this.revision++;
      void this.flush();
    });
  };

  stop(): void {
    this.stopped = true;
    if (this.frame !== null) this.frames.cancel(this.frame);
    if (this.label !== null) this.ports.unmount(this.label).catch(() => undefined);
    this.label = null;
  }

  private async flush(): Promise<void> {
    if (this.sending || this.label === null) return;
    this.sending = true;
    try {
      while (!this.stopped && this.label !== null && this.sent !== this.revision) {
        const revision = this.revision;
        await this.ports.update(this.label, this.newest);
        this.sent = revision;
      }
    } catch {
      if (!this.stopped) this.onFailure();
    } finally {
      this.sending = false;
    }
  }
}
