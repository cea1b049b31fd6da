import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { Fragment, useCallback, useEffect, useMemo, useState, type ReactNode } from "react";
import { ApplicationApiProvider, createApplicationApi, type ApplicationApi } from "@lumaro/client";
import { clearDraft } from "@lumaro/core";
import { localization, useLocale } from "@lumaro/localization";
import {
  ApplicationRuntimeProvider,
  type ApplicationAnalytics,
  type ApplicationRuntime,
} from "../../../dashboard/src/application/runtime";
import {
  NavigationProvider,
  useApplicationNavigation,
  type ApplicationNavigation,
} from "../../../dashboard/src/application/use-navigation";
import { AGENT_SETUP_KEY } from "../../../dashboard/src/lib/agent-setup";
import { queryKeys } from "../../../dashboard/src/lib/query-keys";
import { AnalyticsChoice, captureApplicationException, captureMessageSubmitted } from "../analytics";
import { createApplicationRequest, type ApplicationRequest } from "../platform/application-request";
import type { NotificationPlugin } from "../notifications/notification-plugin";
import { useDesktopNotifications } from "../notifications/useDesktopNotifications";
import { nativeFetch } from "../platform/native-fetch-instance";
import type { DesktopPorts } from "./ports";

const localStorageOfWindow = () => window.localStorage;

export const ACCOUNT_SESSION_CHANGED = "The account session changed.";
export const QUERY_STALE_TIME_MS = 60_000;

/** What the signed-in frame needs of the sign-in session. */
export interface DesktopAuth {
  getAccessToken(forceRefresh: boolean): Promise<string>;
  getSnapshot(): { readonly user: { readonly id: string } | null };
  signOut(): Promise<void>;
  signOutOtherDevices(): Promise<void>;
  changeEmail(email: string, redirectTo: string): Promise<void>;
  changePassword(password: string): Promise<void>;
  hasAppleIdentity(): boolean;
}

/** The sign-in session when it offers everything the signed-in frame uses. */
export function desktopAuth(auth: unknown): DesktopAuth | null {
  if (auth === null || typeof auth !== "object") return null;
  const candidate = auth as Partial<Record<keyof DesktopAuth, unknown>>;
  const methods: (keyof DesktopAuth)[] = [
    "getAccessToken",
    "getSnapshot",
    "signOut",
    "signOutOtherDevices",
    "changeEmail",
    "changePassword",
    "hasAppleIdentity",
  ];
  return methods.every((name) => typeof candidate[name] === "function") ? (auth as DesktopAuth) : null;
}

/** Where the confirmation link of an e-mail change returns: the dashboard's callback, then the account page. */
export function emailChangeRedirect(dashboardUrl: string): string {
  const address = new URL("/auth/callback", dashboardUrl);
  address.searchParams.set("next", "/config/account");
  return address.href;
}

export interface DesktopProvidersProps {
  readonly platformUrl: string;
  readonly dashboardUrl: string;
  readonly auth: DesktopAuth;
  /** The signed-in user, or null before anyone signs in. */
  readonly userId: string | null;
  readonly email: string | null;
  readonly ports: DesktopPorts;
  /** The transport of platform requests; the shell's native fetch unless a test gives its own. */
  readonly fetch?: typeof fetch;
  readonly storage?: () => Pick<Storage, "removeItem">;
  /** The system notifications; the shell's unless a test gives its own. */
  readonly notificationPlugin?: NotificationPlugin;
  readonly children: (navigation: ApplicationNavigation, request: ApplicationRequest) => ReactNode;
}

const analytics: ApplicationAnalytics = {
  messageSubmitted: (attachmentCount, variant) => captureMessageSubmitted(attachmentCount, variant),
  exception: (error) => captureApplicationException(error),
  ConsentSwitch: () => <AnalyticsChoice compact />,
};

/**
 * One signed-in (or signed-out) session's providers: the query cache, the
 * application request and API, the navigation and the application runtime.
 * Everything below is rebuilt on a change of language; these survive it.
 */
export function DesktopProviders({
  platformUrl,
  dashboardUrl,
  auth,
  userId,
  email,
  ports,
  fetch: fetchImpl = nativeFetch,
  storage = localStorageOfWindow,
  notificationPlugin,
  children,
}: DesktopProvidersProps) {
  const [queryClient] = useState(
    () => new QueryClient({ defaultOptions: { queries: { staleTime: QUERY_STALE_TIME_MS } } }),
  );
  useEffect(() => () => queryClient.clear(), [queryClient]);

  const request = useMemo(
    () => createApplicationRequest(platformUrl, auth, fetchImpl, () => localization.tag),
    [platformUrl, auth, fetchImpl],
  );
  const api = useMemo<ApplicationApi>(() => {
    const base = createApplicationApi(request);
    return {
      ...base,
      deleteAgent: async (options) => {
        await base.deleteAgent(options);
        await queryClient.invalidateQueries({ queryKey: queryKeys.me });
      },
    };
  }, [request, queryClient]);

  const refresh = useCallback(() => void queryClient.invalidateQueries(), [queryClient]);
  const navigation = useApplicationNavigation(refresh);
  const notifications = useDesktopNotifications({
    userId,
    api,
    queryClient,
    navigation,
    currentUserId: () => auth.getSnapshot().user?.id ?? null,
    plugin: notificationPlugin,
  });
  const appearance = ports.useAppearance();

  const account = useMemo<ApplicationRuntime["account"]>(() => {
    const assertSession = (expected: string) => {
      if (userId !== expected || auth.getSnapshot().user?.id !== expected) throw new Error(ACCOUNT_SESSION_CHANGED);
    };
    return {
      userId,
      email,
      security: {
        usesAppleSignIn: auth.hasAppleIdentity(),
        changeEmail: (address) => auth.changeEmail(address, emailChangeRedirect(dashboardUrl)),
        changePassword: (password) => auth.changePassword(password),
        signOutOtherDevices: () => auth.signOutOtherDevices(),
      },
      signOut: () => auth.signOut(),
      async completeDeletion(expectedUserId) {
        assertSession(expectedUserId);
        clearDraft(storage);
        assertSession(expectedUserId);
        storage().removeItem(AGENT_SETUP_KEY);
        await auth.signOut();
        queryClient.clear();
      },
    };
  }, [auth, userId, email, dashboardUrl, storage, queryClient]);

  const runtime = useMemo<ApplicationRuntime>(
    () => ({
      platform: "desktop",
      notifications,
      navigation,
      dashboardUrl,
      account,
      analytics,
      appearance: {
        theme: appearance.preference,
        resolvedTheme: appearance.appearance,
        setTheme: appearance.setPreference,
      },
      openExternal: ports.openExternal,
      navigateExternal: ports.openExternal,
      mountInteractiveTool: ports.mountInteractiveTool,
      updateInteractiveTool: ports.updateInteractiveTool,
      unmountInteractiveTool: ports.unmountInteractiveTool,
      startDictation: ports.startDictation,
      captureScreenshot: ports.captureScreenshot,
      saveFile: async (filename, _mediaType, bytes) => {
        await ports.saveFile(filename, bytes);
      },
    }),
    [
      notifications,
      navigation,
      dashboardUrl,
      account,
      appearance.preference,
      appearance.appearance,
      appearance.setPreference,
      ports,
    ],
  );

  const locale = useLocale();
  return (
    <QueryClientProvider client={queryClient}>
      <ApplicationApiProvider api={api}>
        <ApplicationRuntimeProvider runtime={runtime}>
          <NavigationProvider navigation={navigation}>
            <Fragment key={locale}>{children(navigation, request)}</Fragment>
          </NavigationProvider>
        </ApplicationRuntimeProvider>
      </ApplicationApiProvider>
    </QueryClientProvider>
  );
}
