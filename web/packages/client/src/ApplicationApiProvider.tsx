import { createContext, useContext, type ReactNode } from "react";
import type { ApplicationApi } from "./applicationApi";

const ApplicationApiContext = createContext<ApplicationApi | null>(null);

/** Makes the application API available to the screens below it. */
export function ApplicationApiProvider({ api, children }: { api: ApplicationApi; children?: ReactNode }) {
  return <ApplicationApiContext.Provider value={api}>{children}</ApplicationApiContext.Provider>;
}

export function useApplicationApi(): ApplicationApi {
  const api = useContext(ApplicationApiContext);
  if (api === null) throw new Error("useApplicationApi must be used inside ApplicationApiProvider");
  return api;
}
