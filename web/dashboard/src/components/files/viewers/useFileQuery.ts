import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useApplicationApi } from "@lumaro/client";
import type { FileRecord } from "../../../lib/files/file-kinds";
import { fileBytes, fileQueryKeys, fileTextQuery } from "../../../lib/files/file-queries";

/** A file's text, read once the view needs it. */
export function useFileText(file: FileRecord) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  return useQuery({ ...fileTextQuery(api, queryClient, file), retry: false });
}

/**
 * What a parser made of a file's bytes, cached per format and file. A parse
 * that fails is not tried again on its own: the view offers a retry.
 */
export function useParsedFile<T>(file: FileRecord, format: string, parse: (bytes: Uint8Array) => Promise<T>) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  return useQuery({
    queryKey: fileQueryKeys.document(format, file.id),
    queryFn: async () => parse(await fileBytes(api, queryClient, file)),
    staleTime: Infinity,
    retry: false,
  });
}
