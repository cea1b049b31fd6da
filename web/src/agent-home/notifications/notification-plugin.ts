/** The shell's notification commands and the event a click on a notification sends. */
import { invoke, listen } from "../native";

export interface NotifyOptions {
  readonly title: string;
  readonly body: string;
  readonly sound?: string;
  readonly extra: Record<string, unknown>;
}

export interface NotificationPlugin {
  isPermissionGranted(): Promise<boolean>;
  requestPermission(): Promise<string>;
  notify(options: NotifyOptions): Promise<void>;
  /** Listens to clicks; resolves to the function that stops listening. */
  onAction(listener: (extra: unknown) => void): Promise<() => void>;
}

export const NOTIFICATION_ACTION = "plugin:notification:action";

export const shellNotifications: NotificationPlugin = {
  isPermissionGranted: () => invoke<boolean>("plugin:notification|is_permission_granted"),
  requestPermission: () => invoke<string>("plugin:notification|request_permission"),
  notify: async (options) => void (await invoke("plugin:notification|notify", { options })),
  onAction: (listener) =>
    listen<{ extra?: unknown }>(NOTIFICATION_ACTION, (event) => listener(event.payload?.extra ?? null)),
};
