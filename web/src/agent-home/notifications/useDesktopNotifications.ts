import type { QueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import type { ApplicationApi } from "@lumaro/client";
import type { ApplicationNavigation } from "../../../dashboard/src/application/use-navigation";
import { DesktopNotifications } from "./desktop-notifications";
import { notificationRoute } from "./open-notification";
import { shellNotifications, type NotificationPlugin } from "./notification-plugin";

export interface DesktopNotificationsOptions {
  readonly userId: string | null;
  readonly api: ApplicationApi;
  readonly queryClient: QueryClient;
  readonly navigation: ApplicationNavigation;
  /** The signed-in user now; navigation waits for nobody else. */
  readonly currentUserId: () => string | null;
  readonly plugin?: NotificationPlugin;
}

/** The notification controller of the signed-in user: made and started once the user is known, disposed after. */
export function useDesktopNotifications({
  userId,
  api,
  queryClient,
  navigation,
  currentUserId,
  plugin = shellNotifications,
}: DesktopNotificationsOptions): DesktopNotifications | undefined {
  const [controller, setController] = useState<DesktopNotifications>();
  const latest = useRef({ api, queryClient, navigation, currentUserId });
  latest.current = { api, queryClient, navigation, currentUserId };
  useEffect(() => {
    if (userId === null) return;
    const open = async (notificationId: string) => {
      const { api, queryClient } = latest.current;
      const refresh = () => void queryClient.invalidateQueries({ queryKey: ["notifications"] });
      const route = await notificationRoute(api, notificationId, refresh);
      if (latest.current.currentUserId() === userId) latest.current.navigation.push(route);
    };
    const made = new DesktopNotifications(userId, open, (message) => toast.error(message), plugin);
    made.start();
    setController(made);
    return () => {
      made.dispose();
      setController(undefined);
    };
  }, [userId, plugin]);
  return controller;
}
