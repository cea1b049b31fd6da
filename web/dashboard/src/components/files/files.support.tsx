/** Test support: file views over a stub platform that serves files from memory. */
import { Blob as NodeBlob } from "node:buffer";
import { render } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { ReactNode } from "react";
import { Toaster } from "sonner";
import { vi } from "vitest";
import { ApplicationApiProvider, type ApplicationApi } from "@lumaro/client";
import { ApplicationRuntimeProvider, type ApplicationRuntime } from "../../application/runtime";
import type { FileRecord } from "../../lib/files/file-kinds";

export interface StoredFile extends FileRecord {
  readonly bytes: Uint8Array;
}

export function storedFile(
  filename: string,
  mediaType: string,
  content: string | Uint8Array,
  size?: number,
): StoredFile {
  const bytes = typeof content === "string" ? new TextEncoder().encode(content) : content;
  return { id: `att_${filename}`, filename, media_type: mediaType, size: size ?? bytes.length, title: null, bytes };
}

/** Renders a view with the platform serving the given files and a runtime that records saves. */
export function renderWithFiles(ui: ReactNode, files: readonly StoredFile[], options: { gcTime?: number } = {}) {
  const queryClient = new QueryClient({
    defaultOptions: { queries: { retry: false, gcTime: options.gcTime ?? 5 * 60_000 } },
  });
  const fetchAttachment = vi.fn(async (id: string, mediaType?: string) => {
    const file = files.find((each) => each.id === id);
    if (!file) throw new Error("This file does not exist");
    // The page's Blob of jsdom cannot be read back; Node's can, as a browser's can.
    return new NodeBlob([file.bytes.slice()], { type: mediaType ?? file.media_type }) as unknown as Blob;
  });
  const runtime = {
    appearance: { theme: "light", resolvedTheme: "light", setTheme: vi.fn() },
    openExternal: vi.fn(async () => undefined),
    saveFile: vi.fn(async () => undefined),
  } as unknown as ApplicationRuntime & { saveFile: ReturnType<typeof vi.fn> };
  const api = { fetchAttachment } as unknown as ApplicationApi;
  const view = render(
    <QueryClientProvider client={queryClient}>
      <ApplicationApiProvider api={api}>
        <ApplicationRuntimeProvider runtime={runtime}>
          {ui}
          <Toaster />
        </ApplicationRuntimeProvider>
      </ApplicationApiProvider>
    </QueryClientProvider>,
  );
  return { ...view, queryClient, fetchAttachment, runtime };
}
