/** Reads the records of the runs a conversation waits for until each is saved, and hands the receipts to the hub. */
import { useQueries } from "@tanstack/react-query";
import { useEffect, useMemo, useRef } from "react";
import { useApplicationApi, type ActivityRun } from "@lumaro/client";
import { useChatStream } from "../components/chat/ChatStreamProvider";
import type { ConversationMessage } from "../lib/chat/messages";
import { receiptOf } from "../lib/chat/run-recovery";
import { waitingRuns } from "../lib/chat/waiting-runs";
import { useLiveRuns, useReceipts, useRequestStates, useSubmittedInputs } from "./useHubState";

export const RUN_RECEIPT_POLL_MS = 3000;

function isSavedRecord(run: ActivityRun | undefined): run is ActivityRun {
  return run !== undefined && run.status !== "running" && run.response_entry_ids !== null;
}

export function useRunReceipts(chatId: string, messages: readonly ConversationMessage[]): void {
  const api = useApplicationApi();
  const { hub } = useChatStream();
  const liveRuns = useLiveRuns();
  const receipts = useReceipts();
  const requests = useRequestStates();
  const submitted = useSubmittedInputs();
  const runs = useMemo(() => {
    const known = new Set(receipts.map((receipt) => receipt.run_id));
    return waitingRuns({ chatId, messages, liveRuns, submitted, requests, hasReceipt: (runId) => known.has(runId) });
  }, [chatId, messages, liveRuns, submitted, requests, receipts]);
  const records = useQueries({
    queries: runs.map((runId) => ({
      queryKey: ["activity", "receipt", runId],
      queryFn: ({ signal }: { signal: AbortSignal }) => api.getActivityRun(runId, { signal }),
      refetchInterval: (query: { state: { data?: ActivityRun } }) =>
        isSavedRecord(query.state.data) ? false : RUN_RECEIPT_POLL_MS,
      retry: false,
      staleTime: 0,
    })),
  });
  const stamp = records.map((record) => record.dataUpdatedAt).join(" ");
  const latest = useRef(records);
  latest.current = records;
  useEffect(() => {
    for (const { data: run } of latest.current) {
      if (isSavedRecord(run) && hub.receipt(run.run_id) === null) hub.receiveReceipt(receiptOf(run));
    }
  }, [hub, stamp]);
}
