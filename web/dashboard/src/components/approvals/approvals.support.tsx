/** Test support: approval components over a stub platform API, a recorded navigation and a notice stack. */
import { render } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { ReactNode } from "react";
import { Toaster } from "sonner";
import { vi } from "vitest";
import { ApplicationApiProvider, type ApplicationApi, type Approval } from "@lumaro/client";
import { ApplicationRuntimeProvider, type ApplicationRuntime } from "../../application/runtime";
import { NavigationProvider } from "../../application/use-navigation";
import { approvalKeys } from "../../lib/approvals/cache";
import { stubNavigation } from "../chat/navigation.support";

export function renderWithPlatform(
  ui: ReactNode,
  api: Partial<ApplicationApi>,
  options: { search?: string; approvals?: Approval[] } = {},
) {
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: Infinity } } });
  if (options.approvals) queryClient.setQueryData(approvalKeys.pending, options.approvals);
  const navigation = stubNavigation(options.search);
  const runtime = { openExternal: vi.fn(async () => undefined) } as unknown as ApplicationRuntime;
  const view = render(
    <QueryClientProvider client={queryClient}>
      <ApplicationApiProvider api={{ listApprovals: async () => options.approvals ?? [], ...api } as ApplicationApi}>
        <NavigationProvider navigation={navigation}>
          <ApplicationRuntimeProvider runtime={runtime}>
            {ui}
            <Toaster />
          </ApplicationRuntimeProvider>
        </NavigationProvider>
      </ApplicationApiProvider>
    </QueryClientProvider>,
  );
  return { ...view, navigation, runtime, queryClient };
}

/** A promise the test settles by hand. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}
