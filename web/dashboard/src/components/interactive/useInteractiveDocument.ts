import { useApplicationApi } from "@lumaro/client";
import { useQuery } from "@tanstack/react-query";
import { readInteractiveDocument } from "../../lib/interactive/read-document";
import { INTERACTIVE_MEDIA_TYPE } from "../../lib/interactive/types";

export const interactiveDocumentKey = (fileId: string) => ["attachment-document", "interactive-v1", fileId] as const;

/** An interactive answer's validated document, read once per file and kept. */
export function useInteractiveDocument(fileId: string) {
  const api = useApplicationApi();
  return useQuery({
    queryKey: interactiveDocumentKey(fileId),
    queryFn: async ({ signal }) => {
      const blob = await api.fetchAttachment(fileId, INTERACTIVE_MEDIA_TYPE, { signal });
      return readInteractiveDocument(new Uint8Array(await blob.arrayBuffer()));
    },
    staleTime: Infinity,
    retry: false,
  });
}
