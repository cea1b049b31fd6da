import { useEffect, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { useApplicationApi } from "@lumaro/client";
import { fileBytesQuery } from "../../../lib/files/file-queries";

export type AttachmentImage =
  { readonly state: "loading" } | { readonly state: "failed" } | { readonly state: "ready"; readonly url: string };

/**
 * An attached image's bytes, fetched through the platform client with the
 * user's authorisation and shared with the file views; the object URL lives as
 * long as the component that shows it.
 */
export function useAttachmentImage(id: string, mediaType: string): AttachmentImage {
  const api = useApplicationApi();
  const query = useQuery(fileBytesQuery(api, { id, media_type: mediaType }));
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    if (!query.data) return;
    const objectUrl = URL.createObjectURL(query.data);
    setUrl(objectUrl);
    return () => {
      URL.revokeObjectURL(objectUrl);
      setUrl(null);
    };
  }, [query.data]);
  if (query.isError) return { state: "failed" };
  return url === null ? { state: "loading" } : { state: "ready", url };
}
