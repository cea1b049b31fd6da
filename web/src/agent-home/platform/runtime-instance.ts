import { AuthSession } from "@lumaro/auth";
import { localization } from "@lumaro/localization";
import { runtimeAnalytics } from "../analytics";
import { invoke } from "../native";
import { nativeFetch } from "./native-fetch-instance";
import { createPlatformRuntime } from "./platform-runtime";
import { createSessionStorage } from "./session-storage";
import { usePlatformRuntimeOf } from "./use-platform-runtime";

/** The one platform runtime of the desktop application. */
export const platformRuntime = createPlatformRuntime({
  readConfiguration: () => invoke("get_platform_config"),
  ...runtimeAnalytics,
  createSession: (options) => new AuthSession(options),
  storage: createSessionStorage(),
  fetch: nativeFetch,
  languageTag: () => localization.tag,
  hasFocus: () => document.hasFocus(),
});

export const usePlatformRuntime = () => usePlatformRuntimeOf(platformRuntime);
export const retryPlatformInitialization = () => platformRuntime.retry();
export const platformAuth = () => platformRuntime.auth();
