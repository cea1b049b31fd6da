import { useQuery } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { useApplicationApi } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { CenteredSpinner } from "@lumaro/ui";
import { displayName, type FileRecord } from "../../../lib/files/file-kinds";
import { fileBytesQuery } from "../../../lib/files/file-queries";
import { UnavailableView } from "../UnavailableView";

/** An object address for a blob, released with the view. */
export function useObjectUrl(blob: Blob | undefined): string | null {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    if (!blob) return;
    const address = URL.createObjectURL(blob);
    setUrl(address);
    return () => {
      URL.revokeObjectURL(address);
      setUrl(null);
    };
  }, [blob]);
  return url;
}

/** A picture, fitted and centred. */
export function ImageView({ file }: { file: FileRecord }) {
  const api = useApplicationApi();
  const query = useQuery({ ...fileBytesQuery(api, file), retry: false });
  const url = useObjectUrl(query.data);
  const [broken, setBroken] = useState(false);
  if (query.isError || broken) return <UnavailableView file={file} title={t("viewer.readFailed")} />;
  if (url === null) return <CenteredSpinner label={t("viewer.loading")} />;
  return (
    <div className="grid h-full place-items-center">
      <img
        src={url}
        alt={displayName(file)}
        className="max-h-full max-w-full object-contain"
        onError={() => setBroken(true)}
      />
    </div>
  );
}
