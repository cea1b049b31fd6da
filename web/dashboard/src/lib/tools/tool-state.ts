import {
  ProblemError,
  type AppValue,
  type Infer,
  type ToolStateCode,
  type ToolStateRequest,
  type ToolStateResponse,
  type appState,
  type generatedApp,
} from "@lumaro/client";
import { t } from "@lumaro/localization";

export type GeneratedApp = Infer<typeof generatedApp>;
export type AppState = Infer<typeof appState>;

export type ToolStateStatus = "idle" | "loading" | "saving" | "saved" | "conflict" | "source-conflict" | "error";

/** What a tool's app data session reaches: the platform, the app query and the cache. */
export interface ToolStatePorts {
  /** The tool file this session runs. */
  readonly attachmentId: string;
  /** The app as the query knows it now, if it has loaded. */
  app(): GeneratedApp | undefined;
  refetchApp(): void;
  getAppState(appId: string): Promise<AppState>;
  saveAppState(appId: string, attachmentId: string, data: AppValue, revision: number): Promise<AppState>;
  /** Puts a saved state into the cache under the app's state key. */
  storeAppState(state: AppState): void;
}

/** What this viewer has seen of an app's data: the newest revision and every one handed out. */
interface Lineage {
  readonly appId: string;
  revision: number;
  readonly accepted: Set<number>;
}

export interface ToolStateSnapshot {
  readonly status: ToolStateStatus;
  readonly saves: number;
  readonly hasPending: boolean;
}

class Refusal extends Error {
  constructor(
    readonly code: ToolStateCode,
    message: string,
  ) {
    super(message);
  }
}

/**
 * The app data requests of one tool viewer, answered one after another so a
 * read never overtakes a save and two saves never race. Every failure becomes
 * an answer with a code and a readable message; the failed save is kept for a
 * retry.
 */
export class ToolStateSession {
  private status: ToolStateStatus = "idle";
  private saves = 0;
  private pending: ToolStateRequest | null = null;
  private lineage: Lineage | null = null;
  private queue: Promise<unknown> = Promise.resolve();
  private readonly listeners = new Set<() => void>();
  private snapshot: ToolStateSnapshot = { status: "idle", saves: 0, hasPending: false };

  constructor(private readonly ports: ToolStatePorts) {}

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = (): ToolStateSnapshot => this.snapshot;

  handleRequest = (request: ToolStateRequest): Promise<ToolStateResponse> => {
    if (request.operation === "set") {
      this.saves++;
      this.update({ status: "saving" });
    }
    const answer = this.queue.then(() => this.run(request));
    this.queue = answer.finally(() => {
      if (request.operation === "set") {
        this.saves--;
        this.update({});
      }
    });
    return answer;
  };

  /** Sends the save that failed or was refused again. */
  retry = (): Promise<ToolStateResponse> | null => {
    const request = this.pending;
    return request === null ? null : this.handleRequest(request);
  };

  private async run(request: ToolStateRequest): Promise<ToolStateResponse> {
    const app = this.ports.app();
    if (app === undefined) return refused(request, "unavailable", t("tool.state.unavailable"));
    try {
      const state = request.operation === "get" ? await this.load(app) : await this.save(app, request);
      return { id: request.id, ok: true, result: { data: state.data as AppValue, revision: state.revision } };
    } catch (error) {
      return this.failed(request, error);
    }
  }

  private async load(app: GeneratedApp): Promise<AppState> {
    if (this.saves === 0) this.update({ status: "loading" });
    const state = await this.ports.getAppState(app.id);
    this.lineage = { appId: app.id, revision: state.revision, accepted: new Set([state.revision]) };
    this.pending = null;
    this.update({ status: this.saves > 0 ? "saving" : "saved" });
    return state;
  }

  private async save(app: GeneratedApp, request: ToolStateRequest): Promise<AppState> {
    if (app.current_attachment_id !== this.ports.attachmentId) {
      this.update({ status: "source-conflict" });
      throw new Refusal("conflict", t("tool.state.sourceConflict"));
    }
    if (request.data === undefined || request.revision === undefined) {
      throw new Refusal("invalid", t("tool.state.invalid"));
    }
    const lineage = this.lineage;
    if (lineage === null || lineage.appId !== app.id || !lineage.accepted.has(request.revision)) {
      this.pending = request;
      this.update({ status: "conflict" });
      throw new Refusal("conflict", t("tool.state.reload"));
    }
    const state = await this.ports.saveAppState(app.id, this.ports.attachmentId, request.data, lineage.revision);
    this.ports.storeAppState(state);
    lineage.revision = state.revision;
    lineage.accepted.add(state.revision);
    this.pending = null;
    this.update({ status: this.saves > 1 ? "saving" : "saved" });
    return state;
  }

  private failed(request: ToolStateRequest, error: unknown): ToolStateResponse {
    if (error instanceof Refusal) return refused(request, error.code, error.message);
    if (request.operation === "set") this.pending = request;
    const problem = error instanceof ProblemError ? error : null;
    if (problem?.code === "app.source_conflict") {
      this.ports.refetchApp();
      this.update({ status: "source-conflict" });
    } else {
      this.update({ status: problem?.status === 409 ? "conflict" : "error" });
    }
    return problem?.status === 409
      ? refused(request, "conflict", t("tool.state.conflict"))
      : refused(request, "unavailable", t("tool.state.saveFailed"));
  }

  private update(change: { status?: ToolStateStatus }): void {
    if (change.status !== undefined) this.status = change.status;
    const next = { status: this.status, saves: this.saves, hasPending: this.pending !== null };
    const previous = this.snapshot;
    if (previous.status === next.status && previous.saves === next.saves && previous.hasPending === next.hasPending) {
      return;
    }
    this.snapshot = next;
    for (const listener of this.listeners) listener();
  }
}

function refused(request: ToolStateRequest, code: ToolStateCode, message: string): ToolStateResponse {
  return { id: request.id, ok: false, code, message };
}
