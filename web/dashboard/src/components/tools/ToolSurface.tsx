import { NativeToolSurface, type NativeToolSurfaceProps } from "./NativeToolSurface";

/** Where a tool runs; on the desktop, in a surface of the shell's own. */
export function ToolSurface(props: NativeToolSurfaceProps) {
  return <NativeToolSurface {...props} />;
}
