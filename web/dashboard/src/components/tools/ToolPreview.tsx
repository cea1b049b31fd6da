import { toolPreviewDocument } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { useMemo } from "react";
import { useAttachmentText } from "./useAttachmentText";

/**
 * A still picture of a tool: its page without scripts, forms or navigation,
 * drawn at twice the size and scaled to fit, hidden from assistive technology
 * and from the pointer.
 */
export function ToolPreview({
  file,
}: {
  file: { readonly id: string; readonly filename: string; readonly title?: string | null };
}) {
  const text = useAttachmentText(file.id);
  const document = useMemo(() => (text.data === undefined ? null : toolPreviewDocument(text.data)), [text.data]);
  if (text.isError) {
    return (
      <div className="grid size-full place-items-center p-2 text-center text-[13px] text-muted-foreground">
        {t("tool.preview.openToView")}
      </div>
    );
  }
  if (document === null) return <div className="size-full animate-pulse bg-muted" data-testid="tool-preview-loading" />;
  return (
    <div className="pointer-events-none relative size-full overflow-hidden bg-white" aria-hidden="true">
      <iframe
        title={file.title ?? file.filename}
        sandbox=""
        referrerPolicy="no-referrer"
        tabIndex={-1}
        srcDoc={document}
        className="absolute top-0 left-0 h-[200%] w-[200%] origin-top-left scale-50 border-0"
        data-testid="tool-preview"
      />
    </div>
  );
}
