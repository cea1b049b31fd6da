import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { setFaults } from "../../../../packages/auth/test/platform";
import { startMcpServer, type McpTestServer } from "../../../../../devplatform/test/mcpServer.mjs";
import { renderAccess, startAccessPlatform, type AccessPlatform } from "../permissions/access.support";
import { AppsScreen } from "./AppsScreen";
import { McpServerScreen } from "./McpServerScreen";

const TOKEN = "mcp-bearer-93c1f0d7";
let access: AccessPlatform;
let mcp: McpTestServer;
beforeAll(async () => {
  mcp = await startMcpServer({
    tools: [
      { name: "createIssue", description: "Opens an issue\n   in the tracker." },
      { name: "issues.search", description: "Finds issues." },
      { name: "tracker_close_issue", description: "Closes an issue." },
    ],
    token: TOKEN,
  });
  // The platform trusts the test server's certificate.
  process.env.LUMARO_DEV_MCP_CA = mcp.caFile;
  access = await startAccessPlatform("connectors@example.com");
}, 60_000);
afterAll(async () => {
  await access?.dispose();
  mcp?.close();
});
afterEach(cleanup);

const fill = (form: HTMLElement, label: string, value: string) =>
  fireEvent.change(within(form).getByLabelText(new RegExp(`^${label}`)), { target: { value } });
const savedServer = async () => (await access.direct("GET", "/api/agents/mcp")).body[0];

it(
  "adds a connector with an access token, never shows the token again, and keeps it until the sign-in kind changes",
  { timeout: 20_000 },
  async () => {
    const first = renderAccess(<AppsScreen />, access.api);
    fireEvent.click(await screen.findByRole("button", { name: "Add" }));
    fireEvent.click(await screen.findByRole("menuitem", { name: "Custom connection" }));
    let form = await screen.findByTestId("mcp-form");
    const add = within(form).getByRole("button", { name: "Add server" });
    fill(form, "Name", "tracker");
    fill(form, "Server URL", "https://tracker.example.com/mcp");
    fill(form, "Authentication", "bearer");
    expect(add.hasAttribute("disabled")).toBe(true);
    fill(form, "Access token", TOKEN);
    fireEvent.click(add);
    await screen.findByText("Saved tracker");
    expect(first.navigation.push).toHaveBeenCalledWith("/apps/mcp/tracker");
    expect(await savedServer()).toMatchObject({ name: "tracker", auth_type: "bearer", has_credentials: true });
    const kept = JSON.stringify(
      first.queryClient
        .getMutationCache()
        .getAll()
        .map((mutation) => mutation.state),
    );
    expect(kept + document.body.innerHTML).not.toContain(TOKEN);
    cleanup();

    renderAccess(<McpServerScreen name="tracker" />, access.api);
    form = await screen.findByTestId("mcp-form");
    const token = within(form).getByLabelText(/^Access token/) as HTMLInputElement;
    expect(token.value).toBe("");
    expect(token.placeholder).toBe("Leave blank to keep your saved token");
    fireEvent.click(within(form).getByRole("button", { name: "Test connection" }));
    expect(await within(form).findByRole("alert")).toBeTruthy();
    expect(within(form).getByRole("alert").textContent).toContain("Connection failed");

    fill(form, "Description", "Issues");
    fireEvent.click(within(form).getByRole("button", { name: "Save changes" }));
    await waitFor(async () => expect((await savedServer()).description).toBe("Issues"));
    expect(JSON.parse(access.sent.at(-1)!)).not.toHaveProperty("bearer_token");
    expect((await savedServer()).has_credentials).toBe(true);

    fill(form, "Authentication", "none");
    fireEvent.click(within(form).getByRole("button", { name: "Save changes" }));
    await waitFor(async () => expect((await savedServer()).has_credentials).toBe(false));
  },
);

it("says so when the connection does not exist", async () => {
  renderAccess(<McpServerScreen name="missing" />, access.api);
  await screen.findByText("Connection not found");
});

it("lists the tools the server reports, searchable, each with its label and raw name", async () => {
  await access.direct("POST", "/api/agents/mcp", {
    name: "issues",
    url: mcp.url,
    auth_type: "bearer",
    bearer_token: TOKEN,
  });
  renderAccess(<McpServerScreen name="issues" />, access.api);
  fireEvent.click(await screen.findByRole("tab", { name: "What Lumaro can do" }));
  const tools = await screen.findByTestId("mcp-tools");
  expect(within(tools).getByText("3 tools available to Lumaro")).toBeTruthy();
  const labels = [...tools.querySelectorAll("summary")].map((summary) => summary.textContent);
  expect(labels).toEqual(["Create issue", "Issues search", "Tracker close issue"]);
  expect(within(tools).getByText("Opens an issue in the tracker.")).toBeTruthy();
  fireEvent.change(within(tools).getByRole("searchbox", { name: "Search tools" }), { target: { value: "finds" } });
  expect(within(tools).getByText("1 tool found")).toBeTruthy();
  expect(tools.querySelector("code")?.textContent).toBe("issues.search");
  fireEvent.change(within(tools).getByRole("searchbox", { name: "Search tools" }), { target: { value: "zzz" } });
  expect(within(tools).getByText("No tools match your search.")).toBeTruthy();
});

it("says why the tools couldn't load when the server refuses the connection", async () => {
  await access.direct("POST", "/api/agents/mcp", { name: "locked", url: mcp.url, auth_type: "none" });
  renderAccess(<McpServerScreen name="locked" />, access.api);
  fireEvent.click(await screen.findByRole("tab", { name: "What Lumaro can do" }));
  await screen.findByText("Couldn't load tools");
  expect(screen.getByText("The server refused the credentials.")).toBeTruthy();
});

describe("custom connections on the Connected tab", () => {
  const rowOf = async (name: string) => {
    const list = await screen.findByTestId("connected-servers");
    return list.querySelector<HTMLElement>(`li[data-server="${name}"]`)!;
  };
  const askToDelete = async (row: HTMLElement, name: string) => {
    fireEvent.click(within(row).getByRole("button", { name: `Options for ${name}` }));
    fireEvent.click(await screen.findByRole("menuitem", { name: `Delete ${name}` }));
    const dialog = await screen.findByRole("alertdialog");
    expect(dialog.textContent).toContain("Skills that use it stop working.");
    fireEvent.click(within(dialog).getByRole("button", { name: "Delete" }));
  };
  const listed = async () =>
    ((await access.direct("GET", "/api/agents/mcp")).body as { name: string }[]).map((s) => s.name);

  it("switches a connection off, then deletes it from its menu", async () => {
    await access.direct("POST", "/api/agents/mcp", { name: "notes", url: mcp.url, auth_type: "none" });
    renderAccess(<AppsScreen />, access.api);
    const row = await rowOf("notes");
    const use = within(row).getByRole("switch", { name: "Let Lumaro use notes" });
    expect(use.getAttribute("aria-checked")).toBe("true");
    fireEvent.click(use);
    await waitFor(async () =>
      expect(
        (await access.direct("GET", "/api/agents/mcp")).body.find((s: { name: string }) => s.name === "notes").enabled,
      ).toBe(false),
    );
    await waitFor(() => expect(use.getAttribute("aria-checked")).toBe("false"));

    await askToDelete(row, "notes");
    await screen.findByText("Deleted notes");
    expect(await listed()).not.toContain("notes");
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
  });

  it("keeps the connection and tells why when the deletion fails", async () => {
    await access.direct("POST", "/api/agents/mcp", { name: "wiki", url: mcp.url, auth_type: "none" });
    await setFaults(access.platform, { statuses: [{ method: "DELETE", path: "/v1/agents/mcp/wiki", status: 503 }] });
    try {
      renderAccess(<AppsScreen />, access.api);
      await askToDelete(await rowOf("wiki"), "wiki");
      await screen.findByText("The platform is temporarily unavailable");
      expect(await listed()).toContain("wiki");
      expect((await rowOf("wiki")).isConnected).toBe(true);
    } finally {
      await setFaults(access.platform, {});
    }
  });
});

describe("the outcome of a custom connection's sign-in", () => {
  it.each([
    { search: "?mcp_oauth=connected", text: "Your custom connection is signed in." },
    {
      search: "?mcp_oauth=access_denied",
      text: "Sign-in didn't finish. Open the custom connection and save it again to retry.",
    },
  ])("$search reads “$text”", async ({ search, text }) => {
    renderAccess(<AppsScreen />, access.api, search);
    expect((await screen.findByRole("status")).textContent).toBe(text);
  });

  it("says nothing without an outcome in the address", async () => {
    renderAccess(<AppsScreen />, access.api);
    await screen.findByTestId("connected-apps");
    expect(screen.queryByText(/custom connection is signed in|Sign-in didn't finish/)).toBeNull();
  });
});
