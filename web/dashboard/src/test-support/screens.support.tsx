/**
 * Test support for screens: a stub platform API, a navigation that follows
 * its own pushes and replaces, the side panel workspace and a notice stack.
 */
import { useState, type ReactNode } from "react";
import type { ApplicationApi } from "@lumaro/client";
import type { ApplicationRuntime } from "../application/runtime";
import type { ApplicationNavigation } from "../application/use-navigation";
import { quietStream, renderScreenWith } from "./render-screen.support";

export interface RecordedNavigation {
  /** Every route pushed or replaced, in order. */
  readonly routes: string[];
  current: string;
}

/** A navigation that follows its own pushes and replaces, recording each. */
function useRecordedNavigation(record: RecordedNavigation): ApplicationNavigation {
  const [route, setRoute] = useState(record.current);
  const go = (href: string) => {
    record.routes.push(href);
    record.current = href;
    setRoute(href);
  };
  const [pathname, search = ""] = route.split("?");
  return {
    pathname: pathname!,
    searchParams: new URLSearchParams(search),
    canGoBack: false,
    canGoForward: false,
    scrollToTop: false,
    push: go,
    replace: go,
    back: () => undefined,
    forward: () => undefined,
    refresh: () => undefined,
  };
}

const AGENT_CONFIG = { agent: { name: "Sam" }, autonomy: { paused: false } };

/** Renders a screen inside the side panel workspace at a route, over the given platform calls. */
export function renderScreen(
  ui: ReactNode,
  api: Partial<ApplicationApi>,
  options: { route?: string; runtime?: ApplicationRuntime } = {},
) {
  const record: RecordedNavigation = { routes: [], current: options.route ?? "/home" };
  const stub = {
    getConfig: async () => AGENT_CONFIG,
    getHomeChat: async () => ({ id: "home-session", chat_id: "home-1" }),
    listJobs: async () => [],
    listApprovals: async () => [],
    ...api,
  } as unknown as ApplicationApi;
  const useNavigation = () => useRecordedNavigation(record);
  const view = renderScreenWith(ui, {
    api: stub,
    navigation: useNavigation,
    createStream: quietStream,
    workspace: true,
    runtime: options.runtime,
  });
  return { ...view, navigation: record };
}
