/** The sources the exception sheet offers and the actions of the chosen one. */
import type { App } from "@lumaro/client";
import {
  AGENT_PERMISSION_ACTIONS,
  actionLabel,
  agentActionDescription,
  agentActionLabel,
  errorText,
  mcpToolLabel,
} from "@lumaro/core";
import { t } from "@lumaro/localization";
import { useAppDetail, useMcpTools } from "../../hooks/access";
import type { PickerOption } from "./SearchPicker";

export function sheetSources(apps: readonly App[], servers: readonly { name: string }[]): PickerOption[] {
  return [
    { value: "builtin", label: t("permissions.sheet.agent"), detail: t("permissions.sheet.agentDetail") },
    ...apps.map((app) => ({ value: `composio:${app.slug}`, label: app.name })),
    ...servers.map((server) => ({
      value: `mcp:${server.name}`,
      label: server.name,
      detail: t("permissions.sheet.customServer"),
    })),
  ];
}

export interface SheetActions {
  readonly options: readonly PickerOption[];
  readonly pending: boolean;
  /** Why the source offers no actions, when it could not tell. */
  readonly error?: string;
  /** The accounts of the chosen app, for the account condition. */
  readonly accounts: readonly { id: string; label: string }[];
}

const BUILTIN: SheetActions = {
  options: AGENT_PERMISSION_ACTIONS.map((action) => ({
    value: action.value,
    label: agentActionLabel(action),
    detail: agentActionDescription(action),
  })),
  pending: false,
  accounts: [],
};

/** The actions of a source ("builtin", "composio:" and an app's slug, or "mcp:" and a server's name). */
export function useSheetActions(source: string): SheetActions {
  const [family, name = ""] = source.split(/:(.*)/s);
  const app = useAppDetail(name, family === "composio");
  const tools = useMcpTools(name, family === "mcp");
  if (family === "composio") {
    const slug = name;
    return {
      options: (app.data?.tools ?? []).map((tool) => ({
        value: `composio:${tool.slug}`,
        label: actionLabel(tool, slug),
        detail: tool.description ?? undefined,
      })),
      pending: app.isPending,
      error: app.isError ? errorText(app.error) : undefined,
      accounts: app.data?.accounts ?? [],
    };
  }
  if (family === "mcp") {
    const found = tools.data;
    const error = tools.isError
      ? errorText(tools.error)
      : found && !found.connected
        ? (found.error ?? t("permissions.sheet.mcpFailed"))
        : undefined;
    return {
      options: found?.connected
        ? found.tools.map((tool) => ({
            value: `mcp:${name}:${tool.name}`,
            label: mcpToolLabel(tool.name, name),
            detail: tool.description || undefined,
          }))
        : [],
      pending: tools.isPending,
      error,
      accounts: [],
    };
  }
  return BUILTIN;
}
