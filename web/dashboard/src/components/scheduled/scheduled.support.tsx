/** Test support: the scheduled screens over an in-test jobs endpoint that records every call. */
import type { ReactNode } from "react";
import { createApplicationApi, type Job } from "@lumaro/client";
import { aJob } from "../../lib/scheduled/test-jobs";
import { renderScreenWith } from "../../test-support/render-screen.support";
import { stubNavigation } from "../chat/navigation.support";

export interface Call {
  readonly method: string;
  readonly path: string;
  readonly body: Record<string, unknown>;
}

/** Renders `ui` over a platform holding `jobs`; writes answer with the job as changed. */
export function renderScheduled(ui: ReactNode, jobs: Job[] = []) {
  const calls: Call[] = [];
  const api = createApplicationApi(async (address, init) => {
    const path = address.replace(/^\/api/, "");
    const method = init?.method ?? "GET";
    const body = init?.body ? (JSON.parse(String(init.body)) as Record<string, unknown>) : {};
    calls.push({ method, path, body });
    if (path.startsWith("/agents/jobs") && method === "GET")
      return Response.json({ items: jobs, limit: 100, offset: 0, total: jobs.length });
    if (path.startsWith("/agents/chats") && method === "GET")
      return Response.json({ items: [], limit: 100, offset: 0, total: 0 });
    if (path.startsWith("/agents/config")) return Response.json({ title: "Not here", status: 404 }, { status: 404 });
    if (method === "DELETE") return new Response(null, { status: 204 });
    const id = /\/agents\/jobs\/([^/?]+)/.exec(path)?.[1] ?? "job-new";
    // A null schedule is stored as the empty text of a one-time job.
    const change = { ...body, ...(body.schedule === null ? { schedule: "" } : {}) };
    return Response.json(aJob({ ...jobs.find((job) => job.id === id), ...change, id } as Partial<Job>), {
      status: method === "POST" ? 201 : 200,
    });
  });
  const navigation = stubNavigation("", "/scheduled");
  const view = renderScreenWith(ui, { api, navigation });
  const writes = () => calls.filter((call) => call.method !== "GET");
  return { ...view, calls, writes, navigation };
}

export { aJob };
