/**
 * The desktop notification controller of one signed-in user: the device's
 * permission, the delivery of notices as system notifications through the
 * shell, and the clicks on them.
 */
import type { Notification } from "@lumaro/client";
import { errorText } from "@lumaro/core";
import { t } from "@lumaro/localization";
import {
  type NotificationController,
  type NotificationPermission,
  type NotificationShowOptions,
} from "../../../dashboard/src/lib/notifications/controller";
import { RecentIds } from "../../../dashboard/src/lib/notifications/announced";
import { noticeCurrent } from "../../../dashboard/src/lib/notifications/rules";
import type { NotificationPlugin } from "./notification-plugin";

export const NOTIFICATION_KEY_PREFIX = "orvanel.notifications.";
const ENABLED = "enabled";

export class DesktopNotifications implements NotificationController {
  private generation = 0;
  private stopListening: (() => void) | null = null;
  private disposed = false;
  private readonly delivered = new RecentIds();

  constructor(
    private readonly userId: string,
    private readonly open: (notificationId: string) => Promise<void>,
    private readonly reportError: (message: string) => void,
    private readonly plugin: NotificationPlugin,
    private readonly storage: () => Pick<Storage, "getItem" | "setItem" | "removeItem"> = () => window.localStorage,
    private readonly now: () => number = Date.now,
  ) {}

  private get key(): string {
    return NOTIFICATION_KEY_PREFIX + this.userId;
  }

  /** Listens for clicks on this user's notifications; a later start or a disposal retires the listener. */
  start(): void {
    const generation = ++this.generation;
    this.release();
    this.plugin
      .onAction((extra) => this.clicked(extra))
      .then((stop) => {
        if (this.disposed || generation !== this.generation) stop();
        else this.stopListening = stop;
      })
      .catch((error: unknown) => console.error("Notification clicks are unavailable.", error));
  }

  dispose(): void {
    this.disposed = true;
    this.generation += 1;
    this.release();
  }

  async getPermission(): Promise<NotificationPermission> {
    if (this.storage().getItem(this.key) !== ENABLED) return "default";
    return (await this.plugin.isPermissionGranted()) ? "granted" : "denied";
  }

  async enable(): Promise<NotificationPermission> {
    const granted = (await this.plugin.isPermissionGranted()) || (await this.plugin.requestPermission()) === "granted";
    if (!granted) return "denied";
    this.storage().setItem(this.key, ENABLED);
    return "granted";
  }

  disable(): void {
    this.storage().removeItem(this.key);
  }

  async show(item: Notification, { sound, preview }: NotificationShowOptions): Promise<boolean> {
    if (this.disposed) return false;
    if (item.read_at !== null && item.kind !== "reminder") return false;
    if (!noticeCurrent(item, this.now())) return false;
    if ((await this.getPermission()) !== "granted") return false;
    if (this.disposed || this.delivered.has(item.id)) return false;
    this.delivered.add(item.id);
    try {
      await this.plugin.notify({
        title: preview ? item.title : "Lumaro",
        body: preview ? item.body : t("desktop.notification.privateBody"),
        ...(sound ? { sound: "Ping" } : {}),
        extra: { notification_id: item.id, account: this.userId },
      });
      return true;
    } catch (error) {
      this.delivered.delete(item.id);
      throw new Error(errorText(error));
    }
  }

  private release(): void {
    this.stopListening?.();
    this.stopListening = null;
  }

  private clicked(extra: unknown): void {
    if (this.disposed || extra === null || typeof extra !== "object") return;
    const { account, notification_id: id } = extra as Record<string, unknown>;
    if (account !== this.userId || typeof id !== "string") return;
    this.open(id).catch((error: unknown) => this.reportError(errorText(error)));
  }
}
