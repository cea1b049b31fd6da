import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { aMemory } from "../../lib/memory/test-memories";
import { conversationPlatform, mountScreen } from "../chat/conversation.support";
import { markdownRenderer } from "../chat/markdown-code";
import { MemoryScreen } from "./MemoryScreen";

afterEach(cleanup);
// The details are formatted text, whose renderer is a chunk fetched on first use: here, before any case.
beforeAll(() => markdownRenderer.preload());

describe("the Memory screen", () => {
  it("follows a memory edit on the agent's stream and shows the memory as it changed", async () => {
    const platform = conversationPlatform();
    let memory = aMemory({ id: "mem-1", title: "Running", summary: "Trains for a 10k" });
    platform.on("GET /api/agents/memories/*", () => memory);
    platform.on("POST /api/agents/memories/edits", (call) => ({ edit_id: (call.body as { edit_id: string }).edit_id }));
    const { send } = mountScreen(() => <MemoryScreen />, { route: "/config/memory?memory=mem-1", platform });

    expect((await screen.findByTestId("memory-summary")).textContent).toBe("Trains for a 10k");
    const field = screen.getByRole("textbox", { name: "Tell Nova what to change or remove" });
    fireEvent.change(field, { target: { value: "I'm training for a half marathon now" } });
    fireEvent.keyDown(field, { key: "Enter" });
    await waitFor(() => expect(platform.calls.some((call) => call.path.endsWith("/memories/edits"))).toBe(true));
    const request = platform.calls.find((call) => call.path.endsWith("/memories/edits"))!.body as Record<
      string,
      string
    >;
    expect(request).toMatchObject({ text: "I'm training for a half marathon now", memory_id: "mem-1" });
    expect(screen.getByTestId("memory-edit-status").textContent).toBe("Reading Running");

    const edit = { type: "memory_edit", edit_id: request.edit_id, changed: false, summary: null };
    send({ ...edit, edit_id: "another", activity: "Elsewhere", finished: false });
    send({ ...edit, activity: "Updating Running", finished: false });
    expect(screen.getByTestId("memory-edit-status").textContent).toBe("Updating Running");

    memory = { ...memory, summary: "Trains for a half marathon", version: 2 };
    send({ ...edit, activity: null, finished: true, changed: true, summary: "Updated “Running”." });
    expect(screen.getByTestId("memory-edit-status").textContent).toBe("Updated “Running”.");
    await waitFor(() => expect(screen.getByTestId("memory-summary").textContent).toBe("Trains for a half marathon"));
  });

  it("shows the details as formatted text, opening only web and mail links, in the browser", async () => {
    const platform = conversationPlatform();
    const details = [
      "Trains **four times** a week:",
      "",
      "- Tuesday intervals",
      "- Sunday long run",
      "",
      "Plan from [the club](https://club.example/plan), [mail the coach](mailto:coach@club.example),",
      'not [this](javascript:alert(1)) nor <a href="file:///etc/passwd">that</a>.',
      "<script>window.ran = true</script>",
    ].join("\n");
    platform.on("GET /api/agents/memories/*", () => aMemory({ details }));
    const openExternal = vi.fn(async () => undefined);
    mountScreen(() => <MemoryScreen />, { route: "/config/memory?memory=mem-1", platform, runtime: { openExternal } });

    const shown = await screen.findByTestId("memory-details");
    expect(shown.querySelector("[data-streamdown=strong]")?.textContent).toBe("four times");
    expect([...shown.querySelectorAll("li")].map((item) => item.textContent)).toEqual([
      "Tuesday intervals",
      "Sunday long run",
    ]);
    expect([...shown.querySelectorAll("a")].map((link) => link.textContent)).toEqual(["the club", "mail the coach"]);
    expect(shown.textContent).toContain("not this nor that.");
    expect(shown.querySelector("script")).toBeNull();
    expect((window as { ran?: boolean }).ran).toBeUndefined();
    fireEvent.click(screen.getByRole("link", { name: "the club" }));
    expect(openExternal).toHaveBeenCalledWith("https://club.example/plan");
  });

  it("shows a memory that is gone", async () => {
    const platform = conversationPlatform();
    mountScreen(() => <MemoryScreen />, { route: "/config/memory?memory=gone", platform });
    expect(await screen.findByText("This memory is gone")).toBeTruthy();
    expect(screen.queryByTestId("memory-composer")).toBeNull();
  });
});
