import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { SidePanelWorkspace } from "../../application/SidePanelWorkspace";
import { approval } from "../../lib/approvals/fixtures.support";
import { ApprovalsTray } from "./ApprovalsTray";
import { renderWithPlatform } from "./approvals.support";

afterEach(cleanup);

const tray = (approvals: ReturnType<typeof approval>[]) =>
  renderWithPlatform(
    <SidePanelWorkspace>
      <ApprovalsTray />
    </SidePanelWorkspace>,
    {},
    { approvals },
  );

describe("the requests button", () => {
  it("counts the pending approvals anywhere and opens the requests tab", async () => {
    const { navigation } = tray([
      approval({ id: "ap-1" }),
      approval({ id: "ap-2", chat_id: "cron:job-1" }),
      approval({ id: "ap-3", status: "expired" }),
    ]);
    const button = await screen.findByRole("button", { name: "Requests: 2 need your OK" });
    fireEvent.click(button);
    expect(navigation.replace).toHaveBeenCalledWith("/home?panel=approvals", { scroll: false });
  });

  it("is hidden while nothing waits", async () => {
    tray([approval({ status: "expired" })]);
    await act(async () => undefined);
    expect(screen.queryByTestId("approvals-tray")).toBeNull();
  });
});
