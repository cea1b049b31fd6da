import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { conversationPlatform, mountScreen, problem } from "../chat/conversation.support";
import { loanDocument } from "../../lib/interactive/fixtures.support";
import { ToolViewer } from "../tools/ToolViewer";
import "../../lib/jsdom-blob.support";

afterEach(cleanup);

const file = {
  id: "answer-1",
  filename: "loan.ui.json",
  media_type: "application/vnd.orvanel.ui+json",
  size: 900,
  title: "Loan",
};

function appPlatform(saved: unknown) {
  const platform = conversationPlatform();
  platform.on("GET /api/agents/attachments/*", () => new Response(JSON.stringify(loanDocument())));
  platform.on("POST /api/agents/apps", () => ({
    id: "app-1",
    attachment_id: file.id,
    current_attachment_id: file.id,
    current_attachment: file,
    title: "Loan",
  }));
  platform.on("GET /api/agents/apps/*/state", () => ({
    app_id: "app-1",
    data: saved,
    revision: 4,
    updated_at: "2026-12-16T10:00:00Z",
  }));
  platform.on("PUT /api/agents/apps/*/state", (call) => {
    const body = call.body as { data: unknown; revision: number };
    return { app_id: "app-1", data: body.data, revision: body.revision + 1, updated_at: "2026-12-16T10:01:00Z" };
  });
  return platform;
}

const saves = (platform: ReturnType<typeof conversationPlatform>) =>
  platform.calls.filter((call) => call.method === "PUT").map((call) => call.body);

describe("InteractiveViewer", () => {
  it("shows the saved values and saves each change in the loaded envelope with the newest revision", async () => {
    const platform = appPlatform({ version: 1, theme: "dark", values: { amount: 3000 } });
    mountScreen(() => <ToolViewer file={file} />, { platform });
    const amount = await screen.findByLabelText("Amount");
    expect(amount).toHaveProperty("value", "3000");
    await waitFor(() => expect(screen.getByRole("status").textContent).toBe("Saved"));

    fireEvent.change(amount, { target: { value: "3100" } });
    await waitFor(() => expect(saves(platform)).toHaveLength(1));
    fireEvent.change(amount, { target: { value: "3200" } });
    await waitFor(() => expect(saves(platform)).toHaveLength(2));
    const values = (amount: number) => ({ amount, months: 12, insured: false, note: "" });
    expect(saves(platform)).toEqual([
      { attachment_id: file.id, data: { version: 1, theme: "dark", values: values(3100) }, revision: 4 },
      { attachment_id: file.id, data: { version: 1, theme: "dark", values: values(3200) }, revision: 5 },
    ]);
    await waitFor(() => expect(screen.getByRole("status").textContent).toBe("Saved"));
  });

  it.each([
    ["nothing saved yet", null, "1200"],
    ["an envelope without some values", { version: 1, values: {} }, "1200"],
  ])("starts from the document's values with %s", async (_case, saved, shown) => {
    mountScreen(() => <ToolViewer file={file} />, { platform: appPlatform(saved) });
    expect(await screen.findByLabelText("Amount")).toHaveProperty("value", shown);
  });

  it.each([
    ["another format", { version: 2, values: {} }, "This app’s saved data uses an unsupported format."],
    ["a value outside its range", { version: 1, values: { amount: -5 } }, "values.amount: expected"],
  ])("refuses saved data in %s and leaves it unchanged", async (_case, saved, error) => {
    const platform = appPlatform(saved);
    mountScreen(() => <ToolViewer file={file} />, { platform });
    const alert = await screen.findByRole("alert");
    expect(alert.textContent).toContain(error);
    expect(alert.textContent).toContain("Your saved data is unchanged.");
    expect(screen.getByRole("status").textContent).toBe("Saved data unavailable");
    expect(screen.queryByLabelText("Amount")).toBeNull();
    expect(saves(platform)).toEqual([]);
  });

  it("holds a field's invalid text back, says so, and locks the versions until it is mended", async () => {
    const platform = appPlatform(null);
    mountScreen(() => <ToolViewer file={file} />, { platform });
    fireEvent.change(await screen.findByLabelText("Amount"), { target: { value: "1e13" } });
    expect(screen.getByRole("status").textContent).toBe("Check input values");
    expect(screen.getByRole("button", { name: "Versions" })).toHaveProperty("disabled", true);
    expect(saves(platform)).toEqual([]);
  });

  it("shows a failed save with Retry save and disables the fields until it succeeds", async () => {
    const platform = appPlatform(null);
    let failing = true;
    platform.on("PUT /api/agents/apps/*/state", (call) => {
      if (failing) return problem(503, "Unavailable");
      const body = call.body as { data: unknown; revision: number };
      return { app_id: "app-1", data: body.data, revision: body.revision + 1, updated_at: "2026-12-16T10:01:00Z" };
    });
    mountScreen(() => <ToolViewer file={file} />, { platform });
    fireEvent.change(await screen.findByLabelText("Amount"), { target: { value: "1500" } });
    expect((await screen.findByRole("alert")).textContent).toContain(
      "Your values aren’t saved. Keep this app open and try again.",
    );
    expect(screen.getByLabelText("Amount")).toHaveProperty("disabled", true);
    failing = false;
    fireEvent.click(screen.getByRole("button", { name: "Retry save" }));
    await waitFor(() => expect(screen.getByRole("status").textContent).toBe("Saved"));
    expect(screen.getByLabelText("Amount")).toHaveProperty("disabled", false);
    expect(saves(platform)).toHaveLength(2);
  });
});
