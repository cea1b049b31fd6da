import { ScreenPlaceholder } from "../placeholder/ScreenPlaceholder";

export function McpServerScreen({ name }: { name: string }) {
  return <ScreenPlaceholder name="mcp-server" title={name} detail={name} />;
}
