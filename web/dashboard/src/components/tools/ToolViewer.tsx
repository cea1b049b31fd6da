import { t, useLocale } from "@lumaro/localization";
import { isInteractiveAnswer, type FileRecord } from "../../lib/files/file-kinds";
import { UnavailableView } from "../files/UnavailableView";
import { InteractiveViewer } from "../interactive/InteractiveViewer";
import { ToolContent } from "./ToolContent";

/** Tools larger than this are not run in the app. */
export const MAX_TOOL_BYTES = 2_097_152;

/**
 * A tool file in the side panel: an interactive answer as its app, a tool run
 * when it is small enough, else offered for download.
 */
export function ToolViewer({ file }: { file: FileRecord }) {
  const locale = useLocale();
  if (isInteractiveAnswer(file)) {
    return <InteractiveViewer key={file.id} file={file} />;
  }
  if (file.size > MAX_TOOL_BYTES) {
    const size = new Intl.NumberFormat(locale, { style: "unit", unit: "megabyte", unitDisplay: "long" }).format(2);
    return (
      <UnavailableView file={file} title={t("tool.viewer.tooLarge")} hint={t("tool.viewer.tooLargeDetail", { size })} />
    );
  }
  return <ToolContent key={file.id} file={file} />;
}
