import { lazy, useState, type ComponentType } from "react";

/** A component whose code is fetched on demand, and the means to fetch it before it first shows. */
export interface Preloadable<Props extends object> {
  readonly Component: ComponentType<Props>;
  /** Starts fetching the code; the same promise each time. */
  preload(): Promise<unknown>;
  /** Whether the code has arrived, so that the component renders without suspending. */
  isLoaded(): boolean;
}

/**
 * Like React's `lazy`, except that a component whose code has already
 * arrived (preloaded, or shown before) renders at once instead of suspending
 * for a turn, which would show the nearest fallback for a frame or more. The
 * choice is made once per mounted instance, so an instance never swaps its
 * subtree when the code arrives.
 */
export function preloadable<Props extends object>(load: () => Promise<ComponentType<Props>>): Preloadable<Props> {
  let loaded: ComponentType<Props> | undefined;
  let loading: Promise<ComponentType<Props>> | undefined;
  const preload = () => {
    loading ??= load().then((component) => (loaded = component));
    return loading;
  };
  const Lazy = lazy(async () => ({ default: await preload() }));
  function Component(props: Props) {
    const [Ready] = useState(() => loaded);
    return Ready ? <Ready {...props} /> : <Lazy {...props} />;
  }
  return { Component, preload, isLoaded: () => loaded !== undefined };
}
