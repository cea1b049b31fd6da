/** Test support: the access screens over a real local platform, its real API client and a fresh query cache. */
import type { ReactNode } from "react";
import { vi } from "vitest";
import { AuthSession } from "@lumaro/auth";
import { createApplicationApi, type ApplicationApi } from "@lumaro/client";
import {
  approvedTokenHash,
  memoryStorage,
  startPlatform,
  type Platform,
} from "../../../../packages/auth/test/platform";
import type { ApplicationRuntime } from "../../application/runtime";
import { quietStream, renderScreenWith } from "../../test-support/render-screen.support";
import { useChatStream } from "../chat/ChatStreamProvider";
import type { ChatDraftStore } from "../../lib/chat/drafts";
import { stubNavigation } from "../chat/navigation.support";

export interface AccessPlatform {
  readonly platform: Platform;
  readonly api: ApplicationApi;
  /** Every request body the page sent, as text. */
  readonly sent: string[];
  /** A call straight to the platform, as the agent's owner. */
  direct(method: string, path: string, body?: unknown): Promise<{ status: number; body: any }>;
  dispose(): Promise<void>;
}

/** A running local platform with one signed-in user who has an agent. */
export async function startAccessPlatform(email: string): Promise<AccessPlatform> {
  const platform = await startPlatform({ faults: true });
  const made = await fetch(`${platform.url}/__dev/agents`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email }),
  });
  if (made.status !== 201) throw new Error(`the test agent was not made: ${made.status}`);
  const auth = new AuthSession({ url: platform.url, publishableKey: platform.key, storage: memoryStorage() });
  await auth.initialize();
  await auth.verifyOneTimeToken(await approvedTokenHash(platform, email));
  const sent: string[] = [];
  const target = (path: string) => `${platform.url}/v1/${path.replace(/^\/api\//, "")}`;
  const authorized = async (path: string, init: RequestInit = {}) => {
    const headers = new Headers(init.headers);
    headers.set("Authorization", `Bearer ${await auth.getAccessToken(false)}`);
    return fetch(target(path), { ...init, headers });
  };
  const request = async (path: string, init: RequestInit = {}) => {
    if (typeof init.body === "string") sent.push(init.body);
    return authorized(path, init);
  };
  return {
    platform,
    api: createApplicationApi(request),
    sent,
    async direct(method, path, body) {
      const response = await authorized(path, {
        method,
        headers: body === undefined ? {} : { "Content-Type": "application/json" },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      const text = await response.text();
      return { status: response.status, body: text ? JSON.parse(text) : null };
    },
    async dispose() {
      auth.dispose();
      await platform.dispose();
    },
  };
}

export const DASHBOARD_URL = "https://dashboard.example.com";

/** Hands the composers' draft store to the test. */
function Drafts({ found }: { found(drafts: ChatDraftStore): void }) {
  found(useChatStream().drafts);
  return null;
}

/**
 * Renders a screen with the API, a recorded navigation, a runtime that records links it opens, notices,
 * and a conversation stream that stays quiet, whose composer drafts the test can read.
 */
export function renderAccess(ui: ReactNode, api: ApplicationApi, search = "") {
  const navigation = stubNavigation(search, "/config");
  const runtime = {
    dashboardUrl: DASHBOARD_URL,
    openExternal: vi.fn(async () => undefined),
    analytics: { messageSubmitted: vi.fn(), exception: vi.fn() },
  } as unknown as ApplicationRuntime;
  let drafts: ChatDraftStore | undefined;
  const view = renderScreenWith(
    <>
      <Drafts found={(store) => (drafts = store)} />
      {ui}
    </>,
    { api, navigation, runtime, createStream: quietStream },
  );
  return { ...view, navigation, runtime, drafts: drafts! };
}
