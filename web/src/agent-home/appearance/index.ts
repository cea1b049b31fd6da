export {
  APPEARANCE_PREFERENCES,
  AppearanceError,
  DesktopAppearance,
  initialAppearanceSnapshot,
  isAppearancePreference,
  resolveAppearance,
  type Appearance,
  type AppearancePhase,
  type AppearancePorts,
  type AppearancePreference,
  type AppearanceSnapshot,
  type NativeAppearance,
} from "./store";
export { APPEARANCE_STORAGE_KEY, nativePorts } from "./ports";
export { paintAppearance } from "./paint";
export { AppearanceGate } from "./AppearanceGate";
export {
  DesktopAppearanceProvider,
  useDesktopAppearance,
  type DesktopAppearanceProviderProps,
  type DesktopAppearanceValue,
} from "./DesktopAppearanceProvider";
