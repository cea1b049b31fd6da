import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { PermissionRule } from "@lumaro/client";
import type { PermissionDefaults } from "@lumaro/core";
import { startAccessPlatform, renderAccess, type AccessPlatform } from "./access.support";
import { builtinFallback, chooseEffect, groupFallback, toolFallback } from "./permission-rule-behavior";
import { PermissionsScreen } from "./PermissionsScreen";

let access: AccessPlatform;

beforeAll(async () => {
  access = await startAccessPlatform("permissions@example.com");
}, 60_000);
afterAll(async () => access?.dispose());
afterEach(async () => {
  cleanup();
  const saved = (await access.direct("GET", "/api/agents/permissions")).body.rules as PermissionRule[];
  for (const rule of saved) await access.direct("DELETE", `/api/agents/permissions/${rule.id}`);
});

const savedRules = async () => (await access.direct("GET", "/api/agents/permissions")).body.rules as PermissionRule[];
const row = async (action: string) => {
  await screen.findByTestId("permissions-computer");
  return document.querySelector<HTMLElement>(`li[data-action="${action}"]`)!;
};
const choose = (element: HTMLElement, word: string) =>
  fireEvent.click(within(element).getByRole("radio", { name: word }));

describe("the Permissions screen", () => {
  it("saves a changed effect, tells what it changed from, and resets it by deleting the rule", async () => {
    renderAccess(<PermissionsScreen />, access.api);
    const bash = await row("builtin:bash");
    expect(within(bash).getByRole("radio", { name: "Ask" }).getAttribute("aria-checked")).toBe("true");
    choose(bash, "Never");
    await within(bash).findByText("Changed from Ask ·");
    expect(await savedRules()).toMatchObject([{ action: "builtin:bash", effect: "deny", scope: {} }]);

    choose(bash, "Allow");
    await waitFor(() =>
      expect(within(bash).getByRole("radio", { name: "Allow" }).getAttribute("aria-checked")).toBe("true"),
    );
    expect(await savedRules()).toMatchObject([{ action: "builtin:bash", effect: "allow" }]);

    fireEvent.click(within(bash).getByRole("button", { name: "Reset" }));
    await within(bash).findByText("Run a command on your agent’s computer.");
    expect(await savedRules()).toEqual([]);
  });

  it("adds a website exception only once it is an exact host name", async () => {
    renderAccess(<PermissionsScreen />, access.api);
    const fetchRow = await row("builtin:web_fetch");
    fireEvent.click(within(fetchRow).getByRole("button", { name: "Add exception" }));
    const form = within(fetchRow).getByTestId("exception-form");
    fireEvent.submit(form);
    expect(within(form).getByRole("alert").textContent).toBe("Enter a website.");
    fireEvent.change(within(form).getByRole("textbox"), { target: { value: "https://news.example.com/today" } });
    fireEvent.submit(form);
    expect(within(form).getByRole("alert").textContent).toBe(
      "Enter an exact hostname, such as example.com, without a URL or wildcard.",
    );
    expect(await savedRules()).toEqual([]);

    fireEvent.change(within(form).getByRole("textbox"), { target: { value: "  News.Example.com " } });
    fireEvent.submit(form);
    await within(fetchRow).findByText("Except on news.example.com");
    expect(within(fetchRow).queryByTestId("exception-form")).toBeNull();
    // Fetching pages is allowed by default, so the form offered Ask first.
    expect(await savedRules()).toMatchObject([
      { action: "builtin:web_fetch", effect: "ask", scope: { hostname: "news.example.com" } },
    ]);
  });

  it("lists rules of apps that are not connected under Other rules, and removes them", async () => {
    await access.direct("POST", "/api/agents/permissions", {
      action: "composio:NOTION_CREATE_PAGE",
      effect: "deny",
      scope: {},
    });
    await access.direct("POST", "/api/agents/permissions", { action: "mcp:tracker", effect: "allow", scope: {} });
    renderAccess(<PermissionsScreen />, access.api);
    const others = await screen.findByTestId("permissions-other");
    expect([...others.querySelectorAll("li")].map((item) => item.querySelector("span")?.textContent)).toEqual([
      "Notion create page",
      "tracker: every tool",
    ]);
    fireEvent.click(within(others).getByRole("button", { name: "Remove the rule for tracker: every tool" }));
    await waitFor(async () =>
      expect((await savedRules()).map((rule) => rule.action)).toEqual(["composio:NOTION_CREATE_PAGE"]),
    );
  });

  it("shows a failed save as a notice and keeps the row as it was", async () => {
    const failing = {
      ...access.api,
      savePermissionRules: async () => Promise.reject(new Error("The rules could not be saved.")),
    };
    renderAccess(<PermissionsScreen />, failing);
    const bash = await row("builtin:bash");
    choose(bash, "Allow");
    await screen.findByText("The rules could not be saved.");
    expect(within(bash).getByRole("radio", { name: "Ask" }).getAttribute("aria-checked")).toBe("true");
  });
});

describe("what a row shows without a rule, and what choosing does", () => {
  const defaults: PermissionDefaults = { effect: "ask", allow_actions: [], allow_categories: ["read"], categories: {} };
  const gmail = { slug: "gmail" };
  const rule = (id: string, action: string, effect: PermissionRule["effect"]): PermissionRule => ({
    id,
    action,
    effect,
    scope: {},
  });

  it.each([
    { name: "no defaults known", rules: [], row: () => builtinFallback("builtin:web_fetch", undefined), effect: "ask" },
    {
      name: "a read group",
      rules: [],
      row: (r: PermissionRule[]) => groupFallback(gmail, "read", r, defaults),
      effect: "allow",
    },
    {
      name: "a group under a whole-app rule",
      rules: [rule("w", "app:gmail", "deny")],
      row: (r: PermissionRule[]) => groupFallback(gmail, "read", r, defaults),
      effect: "deny",
    },
    {
      name: "a tool under its group's rule",
      rules: [rule("g", "app:gmail:send", "allow")],
      row: (r: PermissionRule[]) => toolFallback(gmail, { slug: "GMAIL_SEND_EMAIL", category: "send" }, r, defaults),
      effect: "allow",
    },
    {
      name: "an ungrouped tool under the whole-app rule",
      rules: [rule("w", "app:gmail", "allow")],
      row: (r: PermissionRule[]) => toolFallback(gmail, { slug: "GMAIL_X", category: "unknown" }, r, defaults),
      effect: "allow",
    },
    {
      name: "an ungrouped tool alone",
      rules: [],
      row: (r: PermissionRule[]) => toolFallback(gmail, { slug: "GMAIL_X", category: "unknown" }, r, defaults),
      effect: "ask",
    },
  ])("$name → $effect", ({ rules, row, effect }) => {
    expect(row(rules)).toBe(effect);
  });

  it.each([
    { name: "the fallback with no rule sends nothing", rules: [], effect: "ask", choice: { kind: "none" } },
    {
      name: "the fallback deletes the saved rule",
      rules: [rule("r1", "builtin:bash", "deny")],
      effect: "ask",
      choice: { kind: "delete", id: "r1" },
    },
    {
      name: "another effect updates the saved rule",
      rules: [rule("r1", "builtin:bash", "deny")],
      effect: "allow",
      choice: { kind: "save", change: { id: "r1", action: "builtin:bash", effect: "allow", scope: {} } },
    },
    {
      name: "another effect creates a rule",
      rules: [],
      effect: "deny",
      choice: { kind: "save", change: { action: "builtin:bash", effect: "deny", scope: {} } },
    },
  ] as const)("$name", ({ rules, effect, choice }) => {
    expect(chooseEffect(rules, "builtin:bash", effect, "ask")).toEqual(choice);
  });
});
