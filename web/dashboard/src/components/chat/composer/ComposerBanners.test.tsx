import { onlineManager } from "@tanstack/react-query";
import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { answers, customerConfig } from "../../../../../packages/client/test/fixtures";
import { queryKeys } from "../../../lib/query-keys";
import { ComposerBanners } from "./ComposerBanners";
import { fakePlatform, json, renderWithProviders } from "./composer.support";
import { RECONNECTING_NOTICE_MS } from "./useConnectionProblem";

const configOf = (paused: boolean) => ({ ...customerConfig, autonomy: { paused } });

/** A platform whose agent configuration can be paused, read and changed. */
function platformWith(paused: boolean) {
  const platform = fakePlatform();
  let config: unknown = configOf(paused);
  platform.on("GET /api/agents/config", () => json(config, 200, { ETag: '"1"' }));
  platform.on("PUT /api/agents/config", (init) => {
    config = JSON.parse(String(init.body));
    return json(config, 200, { ETag: '"2"' });
  });
  platform.on("GET /api/agents/jobs", () => json(answers.jobPage));
  return platform;
}

let online = true;
beforeEach(() => {
  online = true;
  vi.spyOn(navigator, "onLine", "get").mockImplementation(() => online);
  window.history.replaceState(null, "", "#/home");
});
afterEach(() => {
  cleanup();
  // The query library follows the offline event too; back online, so that later queries run.
  onlineManager.setOnline(true);
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function goOffline() {
  online = false;
  act(() => void window.dispatchEvent(new Event("offline")));
}

/** The banners, once the agent's configuration has been read. */
async function banners(approvalCount: number, paused = false) {
  const view = renderWithProviders(
    <ComposerBanners chatId="c1" agentName="Nova" isHome approvalCount={approvalCount} />,
    platformWith(paused),
  );
  await waitFor(() => expect(view.queryClient.getQueryState(queryKeys.agentConfig)?.status).toBe("success"));
  return view;
}

const more = () => screen.queryByRole("button", { name: /more$/ })?.textContent ?? null;
/** The title of the paused or connection banner shown, if any. */
const shownTitle = () =>
  (screen.queryByTestId("paused-banner") ?? screen.queryByTestId("connection-banner"))?.querySelector("span")
    ?.textContent ?? null;

describe("the banners above the composer", () => {
  it.each([
    { name: "approvals before everything", approvals: 2, paused: true, offline: true, banner: null, more: "+2 more" },
    {
      name: "paused before the connection",
      approvals: 0,
      paused: true,
      offline: true,
      banner: "Paused.",
      more: "+1 more",
    },
    { name: "the connection alone", approvals: 0, paused: false, offline: true, banner: "You're offline.", more: null },
    { name: "an approval alone", approvals: 1, paused: false, offline: false, banner: null, more: null },
  ])("shows one banner by priority: $name", async ({ approvals, paused, offline, banner, more: count }) => {
    await banners(approvals, paused);
    if (offline) goOffline();
    await waitFor(() => expect(more()).toBe(count));
    expect(shownTitle()).toBe(banner);
  });

  it("shows nothing when nothing applies", async () => {
    await banners(0);
    expect(screen.queryByTestId("composer-banners")).toBeNull();
  });

  it('"+ more" opens the approvals tab', async () => {
    await banners(1, true);
    fireEvent.click(await screen.findByRole("button", { name: "+1 more" }));
    await waitFor(() => expect(window.location.hash).toContain("panel=approvals"));
  });

  it("resumes a paused agent", async () => {
    const view = await banners(0, true);
    fireEvent.click(await screen.findByRole("button", { name: "Resume" }));
    await waitFor(() => expect(screen.queryByTestId("paused-banner")).toBeNull());
    expect(view.platform.count("PUT /api/agents/config")).toBe(1);
  });

  it("tells of reconnecting only once the stream has been broken for a while", async () => {
    const view = await banners(0);
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const stream = view.streams[0]!;
    act(() => stream.onError());
    act(() => void vi.advanceTimersByTime(RECONNECTING_NOTICE_MS - 1));
    act(() => stream.onOpen());
    act(() => stream.onError());
    act(() => void vi.advanceTimersByTime(RECONNECTING_NOTICE_MS - 1));
    expect(screen.queryByTestId("connection-banner")).toBeNull();
    act(() => void vi.advanceTimersByTime(1));
    expect(screen.getByTestId("connection-banner").textContent).toBe(
      "Reconnecting… Replies will catch up once the connection is back.",
    );
    act(() => stream.onOpen());
    expect(screen.queryByTestId("connection-banner")).toBeNull();
  });
});
