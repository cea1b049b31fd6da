import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { PermissionRule } from "@lumaro/client";
import { startMcpServer, type McpTestServer } from "../../../../../devplatform/test/mcpServer.mjs";
import { renderAccess, startAccessPlatform, type AccessPlatform } from "./access.support";
import { PermissionsScreen } from "./PermissionsScreen";

let access: AccessPlatform;
let mcp: McpTestServer;
beforeAll(async () => {
  mcp = await startMcpServer({
    tools: [
      { name: "createIssue", description: "Opens an issue." },
      { name: "listIssues", description: "Lists issues." },
    ],
  });
  // The platform trusts the test server's certificate.
  process.env.LUMARO_DEV_MCP_CA = mcp.caFile;
  access = await startAccessPlatform("exceptions@example.com");
  await access.direct("POST", "/api/agents/mcp", { name: "tracker", url: mcp.url, auth_type: "none" });
  await access.direct("POST", "/api/agents/mcp", {
    name: "offline",
    url: "https://127.0.0.1:9/mcp",
    auth_type: "none",
  });
}, 60_000);
afterAll(async () => {
  await access?.dispose();
  mcp?.close();
});
afterEach(async () => {
  cleanup();
  for (const rule of await savedRules()) await access.direct("DELETE", `/api/agents/permissions/${rule.id}`);
});

const savedRules = async () => (await access.direct("GET", "/api/agents/permissions")).body.rules as PermissionRule[];
const pick = (sheet: HTMLElement, group: string, option: RegExp | string) =>
  fireEvent.click(within(within(sheet).getByRole("radiogroup", { name: group })).getByRole("radio", { name: option }));

async function openSheet() {
  renderAccess(<PermissionsScreen />, access.api);
  fireEvent.click(await screen.findByRole("button", { name: "Add an exception" }));
  return screen.findByTestId("exception-sheet");
}

async function onlyWebsite(sheet: HTMLElement, host: string) {
  pick(sheet, "Action", /^Open web pages/);
  fireEvent.change(within(sheet).getByRole("combobox", { name: "Website" }), { target: { value: "only" } });
  fireEvent.change(within(sheet).getByRole("textbox", { name: "Only this website" }), { target: { value: host } });
}

describe("the Add an exception sheet", () => {
  it("asks for a website before sending anything, then saves the exact host name and lists it", async () => {
    const sheet = await openSheet();
    await onlyWebsite(sheet, "");
    fireEvent.click(within(sheet).getByRole("button", { name: "Add exception" }));
    expect(within(sheet).getByRole("alert").textContent).toBe("Enter a website, such as example.com.");
    expect(access.sent.filter((body) => body.includes("builtin:web_fetch"))).toEqual([]);

    fireEvent.change(within(sheet).getByRole("textbox", { name: "Only this website" }), {
      target: { value: " News.Example.COM " },
    });
    fireEvent.click(
      within(within(sheet).getByRole("radiogroup", { name: /^Effect for/ })).getByRole("radio", { name: "Never" }),
    );
    expect(within(sheet).getByTestId("exception-outcome").textContent).toBe(
      "Open web pages: never run on news.example.com.",
    );
    fireEvent.click(within(sheet).getByRole("button", { name: "Add exception" }));
    await screen.findByText("Exception added.");
    await screen.findByText("Except on news.example.com");
    expect(await savedRules()).toMatchObject([
      { action: "builtin:web_fetch", effect: "deny", scope: { hostname: "news.example.com" } },
    ]);
  });

  it("warns when a saved Never covers the new rule, and updates a rule of the same scope rather than adding one", async () => {
    await access.direct("POST", "/api/agents/permissions", { action: "builtin:web_fetch", effect: "deny", scope: {} });
    const saved = await access.direct("POST", "/api/agents/permissions", {
      action: "builtin:web_fetch",
      effect: "allow",
      scope: { hostname: "example.com" },
    });
    const sheet = await openSheet();
    await onlyWebsite(sheet, "Example.com.");
    const warning = "A saved Never rule covers some of these uses, and Never always wins.";
    const effect = (word: string) =>
      fireEvent.click(
        within(within(sheet).getByRole("radiogroup", { name: /^Effect for/ })).getByRole("radio", { name: word }),
      );
    expect(within(sheet).getByText(warning)).toBeTruthy();
    effect("Never");
    expect(within(sheet).queryByText(warning)).toBeNull();
    effect("Ask");
    fireEvent.click(within(sheet).getByRole("button", { name: "Add exception" }));
    await screen.findByText("Exception added.");
    const rules = await savedRules();
    expect(rules).toHaveLength(2);
    expect(rules.find((rule) => rule.id === saved.body.id)).toMatchObject({ effect: "ask" });
  });

  it("offers a custom server's tools, found by testing it, and saves a rule for one tool", async () => {
    const sheet = await openSheet();
    pick(sheet, "App or tool", /^tracker/);
    await within(sheet).findByRole("radio", { name: /^Create issue/ });
    fireEvent.change(within(sheet).getByRole("searchbox", { name: "Search actions" }), { target: { value: "list" } });
    expect(within(within(sheet).getByRole("radiogroup", { name: "Action" })).getAllByRole("radio")).toHaveLength(1);
    pick(sheet, "Action", /^List issues/);
    fireEvent.click(within(sheet).getByRole("button", { name: "Add exception" }));
    await waitFor(() => expect(screen.queryByTestId("exception-sheet")).toBeNull());
    expect(await savedRules()).toMatchObject([{ action: "mcp:tracker:listIssues", effect: "ask", scope: {} }]);
  });

  it("offers no actions for a server that doesn't connect, and says why", async () => {
    const sheet = await openSheet();
    pick(sheet, "App or tool", /^offline/);
    const alert = await within(sheet).findByRole("alert");
    expect(alert.textContent).not.toBe("");
    expect(within(sheet).queryByRole("radiogroup", { name: "Action" })).toBeNull();
    fireEvent.click(within(sheet).getByRole("button", { name: "Add exception" }));
    expect(within(sheet).getByText("Choose an action or enter its complete identifier.")).toBeTruthy();
    expect(await savedRules()).toEqual([]);
  });
});
