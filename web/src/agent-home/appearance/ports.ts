import { invoke, listen } from "../native";
import type { AppearancePorts, AppearancePreference } from "./store";

/** Local-storage key of the saved appearance preference. */
export const APPEARANCE_STORAGE_KEY = "orvanel.appearance";

const applyNative = (preference: AppearancePreference) => invoke<unknown>("set_native_appearance", { preference });

/**
 * The appearance's ports over local storage and the shell: storage that
 * cannot be read counts as no saved preference.
 */
export function nativePorts(
  storage: () => Pick<Storage, "getItem" | "setItem"> = () => window.localStorage,
): AppearancePorts {
  return {
    read() {
      try {
        return storage().getItem(APPEARANCE_STORAGE_KEY);
      } catch {
        return null;
      }
    },
    write(value) {
      storage().setItem(APPEARANCE_STORAGE_KEY, value);
    },
    initialize: applyNative,
    set: applyNative,
    subscribe: (listener) => listen<unknown>("lumaro-appearance-changed", (event) => listener(event.payload)),
  };
}
