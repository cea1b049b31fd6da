import {
  AppWindow,
  File,
  FileAudio,
  FileImage,
  FileSpreadsheet,
  FileText,
  FileVideo,
  Presentation,
  type LucideIcon,
} from "lucide-react";
import { fileFamily, type FileFamily, type FileRecord } from "../../lib/files/file-kinds";

const ICONS: Readonly<Record<FileFamily, LucideIcon>> = {
  tool: AppWindow,
  picture: FileImage,
  pdf: FileText,
  spreadsheet: FileSpreadsheet,
  document: FileText,
  presentation: Presentation,
  text: FileText,
  audio: FileAudio,
  video: FileVideo,
  other: File,
};

/** The icon of a file's family. */
export function FileIcon({ file, size = 18 }: { file: Pick<FileRecord, "filename" | "media_type">; size?: number }) {
  const Icon = ICONS[fileFamily(file)];
  return <Icon aria-hidden="true" size={size} className="flex-none text-muted-foreground" />;
}
