/** The stream hub's published lists, followed by React as they change. */
import { useSyncExternalStore } from "react";
import { useChatStream } from "../components/chat/ChatStreamProvider";

export function useLiveRuns() {
  const { hub } = useChatStream();
  return useSyncExternalStore(hub.subscribeLiveRuns, hub.liveRuns);
}

export function useReceipts() {
  const { hub } = useChatStream();
  return useSyncExternalStore(hub.subscribeReceipts, hub.receipts);
}

export function useRequestStates() {
  const { hub } = useChatStream();
  return useSyncExternalStore(hub.subscribeRequests, hub.requestStates);
}

export function useSubmittedInputs() {
  const { hub } = useChatStream();
  return useSyncExternalStore(hub.subscribeRequests, hub.submittedInputs);
}

export function useResentRequests() {
  const { hub } = useChatStream();
  return useSyncExternalStore(hub.subscribeResent, hub.resentRequests);
}

/** Every helper run log the hub keeps. */
export function useRunLogs() {
  const { hub } = useChatStream();
  return useSyncExternalStore(hub.subscribeRunLogs, hub.runLogs);
}
