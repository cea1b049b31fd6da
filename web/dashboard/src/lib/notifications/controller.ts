/** What the screens may ask of the desktop's notification controller. */
import type { Notification } from "@lumaro/client";

export type NotificationPermission = "default" | "granted" | "denied" | "unsupported";

export interface NotificationShowOptions {
  readonly sound: boolean;
  readonly preview: boolean;
}

export interface NotificationController {
  /** "default" until the user turned notifications on for this device, then the system's answer. */
  getPermission(): Promise<NotificationPermission>;
  enable(): Promise<NotificationPermission>;
  disable(): void;
  /**
   * Shows a notice as a system notification. Resolves to false when it is
   * skipped (disposed, read, expired, not permitted or already shown);
   * rejects with the failure when the system could not show it.
   */
  show(item: Notification, options: NotificationShowOptions): Promise<boolean>;
}

/** The device's side of notifications, as the settings show it. */
export interface NotificationDeviceStatus {
  readonly permission: NotificationPermission;
  readonly enabled: boolean;
}

export const SYSTEM_DELIVERY_FAILED = "System notification delivery failed";
