import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { conversationPlatform, mountScreen, problem } from "../chat/conversation.support";
import { loanDocument } from "../../lib/interactive/fixtures.support";
import { InteractiveAnswer } from "./InteractiveAnswer";
import "../../lib/jsdom-blob.support";

afterEach(cleanup);

const kept = {
  id: "app-1",
  attachment_id: "answer-1",
  current_attachment_id: "kept-1",
  current_attachment: {
    id: "kept-1",
    filename: "loan.ui.json",
    media_type: "application/vnd.orvanel.ui+json",
    size: 10,
    title: "Loan",
  },
  title: "Loan",
};

function answerPlatform(document: unknown = loanDocument()) {
  const platform = conversationPlatform();
  platform.on("GET /api/agents/attachments/*", () => new Response(JSON.stringify(document)));
  return platform;
}

describe("InteractiveAnswer", () => {
  it("keeps the answer with the values changed in the card and opens the kept app", async () => {
    const platform = answerPlatform();
    let keepFails = true;
    platform.on("POST /api/agents/apps/keep", () => (keepFails ? problem(503, "Unavailable") : kept));
    mountScreen(() => <InteractiveAnswer file={{ id: "answer-1" }} />, { platform });
    fireEvent.change(await screen.findByLabelText("Amount"), { target: { value: "2400" } });

    fireEvent.click(screen.getByRole("button", { name: "Keep in Library" }));
    expect(await screen.findByText("This answer couldn’t be kept. Try again.")).toBeTruthy();
    expect(screen.getByLabelText("Amount")).toHaveProperty("value", "2400");

    keepFails = false;
    fireEvent.click(screen.getByRole("button", { name: "Keep in Library" }));
    fireEvent.click(await screen.findByRole("button", { name: "Open in Library" }));
    const keeps = platform.calls.filter((call) => call.path === "/api/agents/apps/keep");
    expect(keeps.at(-1)!.body).toEqual({
      attachment_id: "answer-1",
      values: { amount: 2400, months: 12, insured: false, note: "" },
    });
    await waitFor(() => expect(screen.getByTestId("side-panel-file").getAttribute("data-item")).toBe("kept-1"));
  });

  it("holds keeping back while a field is invalid", async () => {
    mountScreen(() => <InteractiveAnswer file={{ id: "answer-1" }} />, { platform: answerPlatform() });
    fireEvent.change(await screen.findByLabelText("Amount"), { target: { value: "lots" } });
    expect(screen.getByRole("button", { name: "Keep in Library" })).toHaveProperty("disabled", true);
  });

  it("shows the open failure with a way to try again for a document the schema refuses", async () => {
    mountScreen(() => <InteractiveAnswer file={{ id: "answer-1" }} />, {
      platform: answerPlatform({ ...loanDocument(), version: 2 }),
    });
    expect((await screen.findByRole("alert")).textContent).toContain("This interactive answer couldn’t be opened");
    expect(screen.getByRole("button", { name: "Try again" })).toBeTruthy();
  });

  it("reveals the plain explanation on request", async () => {
    mountScreen(() => <InteractiveAnswer file={{ id: "answer-1" }} />, { platform: answerPlatform() });
    fireEvent.click(await screen.findByRole("button", { name: "Read explanation" }));
    expect(screen.getByText("The monthly payment is the amount divided by the months.")).toBeTruthy();
  });
});
