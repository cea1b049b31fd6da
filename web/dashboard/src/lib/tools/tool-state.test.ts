import { ProblemError, type AppValue, type ToolStateRequest } from "@lumaro/client";
import { describe, expect, it, vi } from "vitest";
import { ToolStateSession, type AppState, type GeneratedApp } from "./tool-state";

const TS = "2026-12-16T10:00:00Z";
const file = (id: string) => ({ id, filename: "budget.app.html", media_type: "text/html", size: 10, title: null });
const app = (current = "tool-1"): GeneratedApp => ({
  id: "app-1",
  attachment_id: "tool-1",
  current_attachment_id: current,
  current_attachment: file(current),
  title: "Budget",
});

/** A platform holding one app's data, refusing a save whose revision is not the current one. */
function platform(options: { current?: string; failWith?: () => Error } = {}) {
  let stored: AppState = { app_id: "app-1", data: null, revision: 3, updated_at: TS };
  const saves: { data: AppValue; revision: number }[] = [];
  let failWith = options.failWith;
  let appRecord: GeneratedApp | undefined = app(options.current);
  const ports = {
    attachmentId: "tool-1",
    app: () => appRecord,
    refetchApp: vi.fn(),
    storeAppState: vi.fn(),
    getAppState: async () => stored,
    saveAppState: async (_appId: string, _attachmentId: string, data: AppValue, revision: number) => {
      saves.push({ data, revision });
      const failure = failWith?.();
      if (failure) throw failure;
      if (revision !== stored.revision) throw conflict("app.revision_conflict");
      stored = { ...stored, data, revision: revision + 1 };
      return stored;
    },
  };
  return {
    ports,
    saves,
    session: new ToolStateSession(ports),
    changeElsewhere: () => (stored = { ...stored, data: "elsewhere", revision: stored.revision + 1 }),
    stopFailing: () => (failWith = undefined),
    forgetApp: () => (appRecord = undefined),
  };
}

const conflict = (code: string) =>
  new ProblemError({ type: "about:blank", title: "Conflict", status: 409, detail: "", instance: "", code });
const get = (id = "g"): ToolStateRequest => ({ id, operation: "get" });
const set = (data: AppValue, revision: number, id = "s"): ToolStateRequest => ({
  id,
  operation: "set",
  data,
  revision,
});

describe("ToolStateSession", () => {
  it("queues a second quick save behind the first and sends it with the revision the first returned", async () => {
    const { session, saves } = platform();
    await session.handleRequest(get());
    const first = session.handleRequest(set("a", 3, "s1"));
    const second = session.handleRequest(set("b", 3, "s2"));
    expect(session.getSnapshot()).toMatchObject({ status: "saving", saves: 2 });
    expect(await first).toEqual({ id: "s1", ok: true, result: { data: "a", revision: 4 } });
    expect(await second).toEqual({ id: "s2", ok: true, result: { data: "b", revision: 5 } });
    expect(saves.map((save) => save.revision)).toEqual([3, 4]);
    expect(session.getSnapshot()).toMatchObject({ status: "saved", saves: 0 });
  });

  it.each([
    [
      "an earlier version of the app",
      { current: "tool-2" },
      set("a", 3),
      "Open the current app version to edit its saved data.",
      "source-conflict",
    ],
    [
      "a revision this viewer never handed out",
      {},
      set("a", 7),
      "Reload the saved version before making more changes.",
      "conflict",
    ],
  ])("refuses a save from %s without sending it", async (_name, options, request, message, status) => {
    const { session, saves } = platform(options);
    await session.handleRequest(get());
    expect(await session.handleRequest(request)).toEqual({ id: "s", ok: false, code: "conflict", message });
    expect(saves).toEqual([]);
    expect(session.getSnapshot().status).toBe(status);
  });

  it("refuses a save without data or revision as invalid", async () => {
    const { session } = platform();
    await session.handleRequest(get());
    expect(await session.handleRequest({ id: "s", operation: "set", data: "x" })).toEqual({
      id: "s",
      ok: false,
      code: "invalid",
      message: "The app sent an invalid save request.",
    });
  });

  it("answers unavailable while the app is not known", async () => {
    const { session, forgetApp } = platform();
    forgetApp();
    expect(await session.handleRequest(get())).toMatchObject({ ok: false, code: "unavailable" });
  });

  it("reports another device's change as a conflict, and loads the new data after a reload", async () => {
    const { session, changeElsewhere } = platform();
    await session.handleRequest(get());
    changeElsewhere();
    expect(await session.handleRequest(set("mine", 3))).toEqual({
      id: "s",
      ok: false,
      code: "conflict",
      message: "This app was changed on another device. Reload the saved version before making more changes.",
    });
    expect(session.getSnapshot()).toMatchObject({ status: "conflict", hasPending: true });
    expect(await session.handleRequest(get())).toMatchObject({ ok: true, result: { data: "elsewhere", revision: 4 } });
    expect(session.getSnapshot()).toMatchObject({ status: "saved", hasPending: false });
  });

  it("keeps a failed save for a retry, which sends it again", async () => {
    const { session, saves, stopFailing } = platform({ failWith: () => new Error("offline") });
    await session.handleRequest(get());
    expect(await session.handleRequest(set("a", 3))).toEqual({
      id: "s",
      ok: false,
      code: "unavailable",
      message: "Your changes couldn’t be saved. Keep this app open and try again.",
    });
    expect(session.getSnapshot()).toMatchObject({ status: "error", hasPending: true });
    stopFailing();
    expect(await session.retry()).toMatchObject({ ok: true, result: { data: "a", revision: 4 } });
    expect(saves).toHaveLength(2);
    expect(session.getSnapshot()).toMatchObject({ status: "saved", hasPending: false });
  });

  it("looks the app up again when the platform says its source changed", async () => {
    const { session, ports } = platform({ failWith: () => conflict("app.source_conflict") });
    await session.handleRequest(get());
    await session.handleRequest(set("a", 3));
    expect(ports.refetchApp).toHaveBeenCalled();
    expect(session.getSnapshot().status).toBe("source-conflict");
  });

  it("accepts a later save made with an earlier revision it handed out, sending the newest one", async () => {
    const { session, saves } = platform();
    await session.handleRequest(get());
    await session.handleRequest(set("a", 3));
    expect(await session.handleRequest(set("b", 3))).toMatchObject({ ok: true, result: { revision: 5 } });
    expect(saves.map((save) => save.revision)).toEqual([3, 4]);
  });
});
