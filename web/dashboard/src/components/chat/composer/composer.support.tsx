/** Test support: the composer and its banners over the real draft store, query cache and API, with an in-test platform. */
import { File as NodeFile } from "node:buffer";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { render } from "@testing-library/react";
import { useState, type ReactNode } from "react";
import { Toaster } from "sonner";
import { vi } from "vitest";
import { ApplicationApiProvider, createApplicationApi } from "@lumaro/client";
import { ApplicationRuntimeProvider, type ApplicationRuntime } from "../../../application/runtime";
import { SidePanelWorkspace } from "../../../application/SidePanelWorkspace";
import { NavigationProvider, useApplicationNavigation } from "../../../application/use-navigation";
import type { StreamCallbacks } from "../../../lib/chat/stream-factory";
import { ChatStreamProvider, useChatStream, type ChatStream } from "../ChatStreamProvider";

export const MB = 1024 * 1024;

/**
 * A file of the given size, filled with zeros. Node's File, since jsdom's
 * cannot give its bytes (it has no arrayBuffer), which an upload reads.
 */
export const fileOf = (name: string, size: number, type = "") =>
  new NodeFile([new Uint8Array(size)], name, { type }) as unknown as File;

type Handler = (init: RequestInit) => Response | Promise<Response>;

export const json = (body: unknown, status = 200, headers: Record<string, string> = {}) =>
  new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json", ...headers } });

export const problem = (status: number, detail: string) =>
  new Response(JSON.stringify({ type: "about:blank", title: detail, status, detail, instance: "", code: "failed" }), {
    status,
    headers: { "Content-Type": "application/problem+json" },
  });

/** The file name of a multipart upload's one part. */
export function uploadedName(init: RequestInit): string {
  const body = new TextDecoder().decode(init.body as Uint8Array);
  return /filename="([^"]*)"/.exec(body)?.[1] ?? "";
}

let attachmentNumber = 0;
/** The platform's record of an uploaded file. */
export function attachmentRecord(init: RequestInit) {
  attachmentNumber += 1;
  return { id: `att-${attachmentNumber}`, filename: uploadedName(init), media_type: "image/png", size: 1, title: null };
}

/**
 * The platform's answers by "METHOD /api/path"; every call is recorded.
 * Uploads succeed and installed skills are empty unless a test says otherwise.
 */
export function fakePlatform() {
  const calls: { method: string; path: string; init: RequestInit }[] = [];
  const routes = new Map<string, Handler>([
    ["POST /api/agents/chats/c1/attachments", (init) => json(attachmentRecord(init), 201)],
    ["GET /api/agents/skills/installed", () => json([])],
  ]);
  const request = async (path: string, init: RequestInit = {}) => {
    const method = (init.method ?? "GET").toUpperCase();
    calls.push({ method, path, init });
    const handler = routes.get(`${method} ${path}`);
    return handler ? handler(init) : problem(404, "Not here");
  };
  return {
    request,
    calls,
    on: (route: string, handler: Handler) => void routes.set(route, handler),
    count: (route: string) => calls.filter((call) => `${call.method} ${call.path}` === route).length,
  };
}

export type FakePlatform = ReturnType<typeof fakePlatform>;

export function fakeRuntime() {
  return {
    analytics: { messageSubmitted: vi.fn(), exception: vi.fn() },
    captureScreenshot: vi.fn(async (): Promise<File | undefined> => undefined),
    startDictation: vi.fn(async () => undefined),
  };
}

function Navigation({ children }: { children: ReactNode }) {
  const navigation = useApplicationNavigation(() => undefined);
  return <NavigationProvider navigation={navigation}>{children}</NavigationProvider>;
}

/** Hands the test the provider's stream (its draft store and connection). */
function StreamProbe({ onStream }: { onStream(stream: ChatStream): void }) {
  const stream = useChatStream();
  useState(() => onStream(stream));
  return null;
}

/** Renders `ui` inside everything the conversation screen gives the composer; `services` add to the runtime. */
export function renderWithProviders(
  ui: ReactNode,
  platform: FakePlatform = fakePlatform(),
  services: Pick<ApplicationRuntime, "notifications"> = {},
) {
  const runtime = { ...fakeRuntime(), ...services };
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const invalidated: unknown[] = [];
  const invalidate = queryClient.invalidateQueries.bind(queryClient);
  queryClient.invalidateQueries = (filters, options) => {
    invalidated.push(filters?.queryKey);
    return invalidate(filters, options);
  };
  const api = createApplicationApi(platform.request);
  const streams: StreamCallbacks[] = [];
  const seen: { stream?: ChatStream } = {};
  const tree = (children: ReactNode) => (
    <QueryClientProvider client={queryClient}>
      <ApplicationApiProvider api={api}>
        <ApplicationRuntimeProvider runtime={runtime as unknown as ApplicationRuntime}>
          <Navigation>
            <SidePanelWorkspace>
              <ChatStreamProvider
                createStream={(_url, _types, callbacks) => {
                  streams.push(callbacks);
                  return { close: () => undefined };
                }}
              >
                <StreamProbe onStream={(stream) => (seen.stream = stream)} />
                {children}
              </ChatStreamProvider>
            </SidePanelWorkspace>
          </Navigation>
          <Toaster />
        </ApplicationRuntimeProvider>
      </ApplicationApiProvider>
    </QueryClientProvider>
  );
  const view = render(tree(ui));
  return {
    ...view,
    platform,
    runtime,
    queryClient,
    invalidated,
    streams,
    get drafts() {
      return seen.stream!.drafts;
    },
    rerender: (next: ReactNode) => view.rerender(tree(next)),
  };
}
