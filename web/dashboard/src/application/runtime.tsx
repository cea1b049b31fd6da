import { createContext, useContext, type ComponentType, type ReactNode } from "react";
import type { ToolStateRequest, ToolStateResponse } from "@lumaro/client";
import type { NotificationController } from "../lib/notifications/controller";
import type { ApplicationNavigation } from "./use-navigation";

export type Theme = "system" | "light" | "dark";

/** A rectangle in the main window's CSS pixels. */
export interface ToolBounds {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

export interface ApplicationAccount {
  readonly userId: string | null;
  readonly email: string | null;
  readonly security: {
    readonly usesAppleSignIn: boolean;
    changeEmail(address: string): Promise<void>;
    changePassword(password: string): Promise<void>;
    signOutOtherDevices(): Promise<void>;
  };
  signOut(): Promise<void>;
  /** Finishes a confirmed account deletion on this device: local set-up cleared, signed out, cache emptied. */
  completeDeletion(expectedUserId: string): Promise<void>;
}

/** The product events the screens record; nothing leaves without the user's consent. */
export interface ApplicationAnalytics {
  /** A message was sent from a composer ("chat": a conversation's, "plain": any other). */
  messageSubmitted(attachmentCount: number, variant: "plain" | "chat"): void;
  /** An unexpected failure, reported without its message. */
  exception(error: unknown): void;
  /** The settings switch of the analytics consent, where the application offers one. */
  readonly ConsentSwitch?: ComponentType;
}

/** Answers a tool's app data request. */
export type ToolStateHandler = (request: ToolStateRequest) => Promise<ToolStateResponse>;

/** Everything the screens may ask of the application they run in. */
export interface ApplicationRuntime {
  readonly platform: "desktop";
  /** The notification controller; absent while no user is known. */
  readonly notifications?: NotificationController;
  readonly navigation: ApplicationNavigation;
  readonly dashboardUrl: string;
  readonly account: ApplicationAccount;
  readonly analytics: ApplicationAnalytics;
  readonly appearance: {
    readonly theme: Theme;
    readonly resolvedTheme: "light" | "dark";
    setTheme(theme: Theme): Promise<void>;
  };
  openExternal(url: string): Promise<void>;
  navigateExternal(url: string): Promise<void>;
  mountInteractiveTool(
    document: string,
    bounds: ToolBounds,
    handler?: ToolStateHandler,
    channel?: string,
    /** Called when the tool's page leaves an Escape key press unhandled. */
    onEscape?: () => void,
  ): Promise<string>;
  updateInteractiveTool(label: string, bounds: ToolBounds): Promise<void>;
  unmountInteractiveTool(label: string): Promise<void>;
  startDictation(): Promise<void>;
  /** A PNG file of the user's capture, or nothing when no picture was taken. */
  captureScreenshot(): Promise<File | undefined>;
  saveFile(filename: string, mediaType: string, bytes: Uint8Array): Promise<void>;
}

const RuntimeContext = createContext<ApplicationRuntime | null>(null);

export function ApplicationRuntimeProvider({
  runtime,
  children,
}: {
  runtime: ApplicationRuntime;
  children?: ReactNode;
}) {
  return <RuntimeContext.Provider value={runtime}>{children}</RuntimeContext.Provider>;
}

export function useApplicationRuntime(): ApplicationRuntime {
  const runtime = useContext(RuntimeContext);
  if (runtime === null) throw new Error("useApplicationRuntime must be used inside ApplicationRuntimeProvider.");
  return runtime;
}
