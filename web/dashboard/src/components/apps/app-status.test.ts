import { describe, expect, it } from "vitest";
import { accountStatusLabel, appCapability, appConnectionStatus, hasNewActiveAccount } from "./app-status";

describe("app and account status", () => {
  it.each([
    { connected: true, installed: true, status: "connected" },
    { connected: false, installed: true, status: "reconnect" },
    { connected: false, installed: false, status: "available" },
  ])("connected $connected, installed $installed → $status", ({ connected, installed, status }) => {
    expect(appConnectionStatus({ connected, installed })).toBe(status);
  });

  it.each([
    { status: "active", is_default: true, label: "Primary account" },
    { status: "ACTIVE", is_default: false, label: "Connected" },
    { status: "Expired", is_default: true, label: "Expired" },
    { status: "INITIALIZING", is_default: false, label: "Pending" },
    { status: "FAILED", is_default: false, label: "Needs reconnection" },
  ])("$status (default $is_default) reads $label", ({ status, is_default, label }) => {
    expect(accountStatusLabel({ status, is_default })).toBe(label);
  });
});

describe("recognising a finished sign-in", () => {
  const account = (id: string, status: string) => ({ id, toolkit: "gmail", label: id, status, is_default: false });
  it.each([
    { name: "a second account arrived", accounts: [account("a1", "ACTIVE"), account("a2", "ACTIVE")], found: true },
    { name: "the remembered account was signed in again", accounts: [account("a1", "ACTIVE")], found: false },
    {
      name: "the new account is still pending",
      accounts: [account("a1", "ACTIVE"), account("a2", "INITIATED")],
      found: false,
    },
  ])("$name: $found", ({ accounts, found }) => {
    expect(hasNewActiveAccount({ accounts }, new Set(["a1"]))).toBe(found);
  });
});

it("tells what the agent can do in an app, in group order", () => {
  const tool = (category: "read" | "send" | "pay" | "unknown") => ({
    slug: "X",
    name: "x",
    description: null,
    scopes: [],
    no_auth: false,
    category,
  });
  expect(appCapability({ name: "Gmail", tools: [tool("send"), tool("read")] })).toBe("read and send in Gmail");
  expect(appCapability({ name: "Gmail", tools: [tool("unknown")] })).toBe("use Gmail");
});
