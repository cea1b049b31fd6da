/** The cached reads of a file: its bytes, its text and what was parsed from it. */
import { queryOptions, type QueryClient } from "@tanstack/react-query";
import type { ApplicationApi } from "@lumaro/client";
import type { FileRecord } from "./file-kinds";

export const fileQueryKeys = {
  bytes: (id: string) => ["attachment", id] as const,
  text: (id: string) => ["attachment-text", id] as const,
  document: (format: string, id: string) => ["attachment-document", format, id] as const,
};

/**
 * A file's bytes as a blob of its media type. They never go stale, but like
 * any other query they leave the cache once no view has used them for a while,
 * so scrolling through many files does not keep them all in the page.
 */
export function fileBytesQuery(
  api: Pick<ApplicationApi, "fetchAttachment">,
  file: Pick<FileRecord, "id" | "media_type">,
) {
  return queryOptions({
    queryKey: fileQueryKeys.bytes(file.id),
    queryFn: ({ signal }) => api.fetchAttachment(file.id, file.media_type, { signal }),
    staleTime: Infinity,
  });
}

/** A file's text: its bytes decoded as UTF-8. */
export function fileTextQuery(
  api: Pick<ApplicationApi, "fetchAttachment">,
  queryClient: QueryClient,
  file: Pick<FileRecord, "id" | "media_type">,
) {
  return queryOptions({
    queryKey: fileQueryKeys.text(file.id),
    queryFn: async () => (await queryClient.fetchQuery(fileBytesQuery(api, file))).text(),
    staleTime: Infinity,
  });
}

/** A file's bytes as an array, for the parsers. */
export async function fileBytes(
  api: Pick<ApplicationApi, "fetchAttachment">,
  queryClient: QueryClient,
  file: Pick<FileRecord, "id" | "media_type">,
): Promise<Uint8Array> {
  const blob = await queryClient.fetchQuery(fileBytesQuery(api, file));
  return new Uint8Array(await blob.arrayBuffer());
}
