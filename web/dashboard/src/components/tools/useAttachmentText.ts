import { useApplicationApi } from "@lumaro/client";
import { useQuery } from "@tanstack/react-query";

export const attachmentTextKey = (id: string) => ["attachment-text", id] as const;

/** A file's content as text, read once and kept. */
export function useAttachmentText(id: string) {
  const api = useApplicationApi();
  return useQuery({
    queryKey: attachmentTextKey(id),
    queryFn: async ({ signal }) => (await api.fetchAttachment(id, undefined, { signal })).text(),
    staleTime: Infinity,
  });
}
