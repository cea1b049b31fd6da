import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import type { ActivityDetail } from "@lumaro/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { HelperCard } from "./HelperCard";
import { renderMessage } from "./message-harness";

afterEach(cleanup);

const running = {
  run_id: "run-h",
  chat_id: "c1",
  source: "job",
  label: "Flight finder",
  task: "Find a flight",
  helper_id: "hlp_1",
  output: null,
  status: "running",
  error: null,
  started_at: new Date().toISOString(),
  ended_at: null,
  step_count: 1,
  response_entry_ids: null,
  steps: [
    {
      tool_call_id: "s1",
      name: "web_search",
      arguments: { query: "flights to Lisbon" },
      is_error: null,
      preview: null,
      started_at: new Date().toISOString(),
      ended_at: null,
    },
  ],
} as unknown as ActivityDetail;

describe("a running helper's card", () => {
  it("says what the helper does now, and stops it once the user confirms", async () => {
    const stopHelper = vi.fn(async () => ({}));
    renderMessage(<HelperCard runId="run-h" chatId="c1" agentName="Nova" />, {
      getActivityRun: async () => running,
      stopHelper: stopHelper as never,
    });
    expect(
      await screen.findByRole("button", {
        name: "Flight finder, Working, Searching the web for 'flights to Lisbon'…. Open the helper",
      }),
    ).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Stop" }));
    expect(await screen.findByText("Stop Flight finder?")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Keep working" }));
    expect(stopHelper).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Stop" }));
    await screen.findByText("Work done so far is kept.");
    fireEvent.click(screen.getAllByRole("button", { name: "Stop" }).at(-1)!);
    await waitFor(() => expect(stopHelper).toHaveBeenCalledWith("hlp_1"));
  });
});
