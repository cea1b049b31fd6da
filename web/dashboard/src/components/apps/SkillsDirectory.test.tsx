import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { markdownRenderer } from "../chat/markdown-code";
import { renderAccess, startAccessPlatform, type AccessPlatform } from "../permissions/access.support";
import { AppsScreen } from "./AppsScreen";

let access: AccessPlatform;
beforeAll(async () => {
  access = await startAccessPlatform("skills@example.com");
  // A skill's text is formatted text, whose renderer is a chunk fetched on first use.
  await markdownRenderer.preload();
}, 60_000);
afterAll(async () => access?.dispose());
afterEach(cleanup);

const installed = async () =>
  (await access.direct("GET", "/api/agents/skills/installed")).body as { id: string; enabled: boolean }[];
const addMenu = async (item: string) => {
  fireEvent.click(await screen.findByRole("button", { name: "Add" }));
  fireEvent.click(await screen.findByRole("menuitem", { name: item }));
};
const fill = (form: HTMLElement, label: string, value: string) =>
  fireEvent.change(
    within(form).getByLabelText((text) => text.startsWith(label)),
    { target: { value } },
  );

describe("the skills tab", { timeout: 20_000 }, () => {
  it("adds a listed skill, shows it under Added, and switches it off", async () => {
    renderAccess(<AppsScreen tab="skills" />, access.api);
    const list = await screen.findByTestId("skill-list");
    fireEvent.click(within(list).getByRole("button", { name: "Add Trip planner" }));
    await screen.findByText("Added Trip planner");
    const added = await screen.findByTestId("added-skills");
    fireEvent.click(within(added).getByRole("switch", { name: "Use Trip planner" }));
    await waitFor(async () =>
      expect(await installed()).toContainEqual(
        expect.objectContaining({ id: "lumaro/skills/trip-planner", enabled: false }),
      ),
    );
    // The Added section filters by the search, the directory asks the platform.
    fireEvent.change(screen.getByRole("searchbox", { name: "Search skills" }), { target: { value: "inbox" } });
    await waitFor(() => expect(screen.queryByTestId("added-skills")).toBeNull());
    await waitFor(() => expect(within(screen.getByTestId("skill-list")).getAllByRole("listitem")).toHaveLength(1));
  });

  it("adds and deletes a skill from its dialog, which shows its version and text", async () => {
    renderAccess(<AppsScreen tab="skills" />, access.api);
    const list = await screen.findByTestId("skill-list");
    fireEvent.click(within(list).getByRole("button", { name: /^Meeting notes/ }));
    let dialog = await screen.findByTestId("skill-dialog");
    await within(dialog).findByText(/Version 000000000000$/);
    expect(within(dialog).getByText("Summarise, then list actions with owners.")).toBeTruthy();
    fireEvent.click(within(dialog).getByRole("button", { name: "Add skill" }));
    await screen.findByText("Added Meeting notes");
    expect((await installed()).map((skill) => skill.id)).toContain("lumaro/skills/meeting-notes");
    fireEvent.click(within(await screen.findByTestId("skill-list")).getByRole("button", { name: /^Meeting notes/ }));
    dialog = await screen.findByTestId("skill-dialog");
    fireEvent.click(await within(dialog).findByRole("button", { name: "Delete skill" }));
    await screen.findByText("Deleted Meeting notes");
    expect((await installed()).map((skill) => skill.id)).not.toContain("lumaro/skills/meeting-notes");
  });

  it("opens a web link of a skill's text in the browser and follows no link in the app", async () => {
    const { runtime, navigation } = renderAccess(<AppsScreen tab="skills" />, access.api);
    fireEvent.click(within(await screen.findByTestId("skill-list")).getByRole("button", { name: /^Trip planner/ }));
    const dialog = await screen.findByTestId("skill-dialog");
    // fireEvent.click answers false when the page prevented the link's own navigation.
    expect(fireEvent.click(await within(dialog).findByRole("link", { name: "the rail map" }))).toBe(false);
    expect(runtime.openExternal).toHaveBeenCalledWith("https://rail.example/map");
    expect(fireEvent.click(within(dialog).getByRole("link", { name: "the notes" }))).toBe(false);
    expect(runtime.openExternal).toHaveBeenCalledTimes(1);
    expect(navigation.push).not.toHaveBeenCalled();
  });

  it("adds a skill by the link to its folder, and shows the platform's reason when it can't", async () => {
    const { navigation } = renderAccess(<AppsScreen />, access.api);
    await addMenu("Skill from GitHub");
    const form = await screen.findByTestId("add-skill");
    fill(form, "Skill", "  https://github.com/nobody/nothing/tree/main/none ");
    fireEvent.click(within(form).getByRole("button", { name: "Add skill" }));
    expect((await within(form).findByRole("alert")).textContent).toBe("This skill does not exist");
    fill(form, "Skill", " https://github.com/lumaro/skills/tree/main/inbox-zero ");
    fireEvent.click(within(form).getByRole("button", { name: "Add skill" }));
    await screen.findByText("Added inbox-zero");
    expect(navigation.replace).toHaveBeenCalledWith("/apps?tab=skills");
    expect((await installed()).map((skill) => skill.id)).toContain("lumaro/skills/inbox-zero");
  });
});

describe("skill sources", { timeout: 20_000 }, () => {
  it("adds a source with its folders, opens its page, and leaves blanks to the platform", async () => {
    const { navigation } = renderAccess(<AppsScreen />, access.api);
    await addMenu("Skill source");
    const form = await screen.findByTestId("add-skill-source");
    fill(form, "GitHub repository", " team/playbooks ");
    fill(form, "Folders (optional, one a line)", " writing \n\n  review ");
    fireEvent.click(within(form).getByRole("button", { name: "Add source" }));
    await screen.findByText("Added playbooks");
    const [source] = (await access.direct("GET", "/api/agents/skills/sources")).body;
    expect(source).toMatchObject({ repository: "team/playbooks", name: "playbooks", ref: "main" });
    expect(source.paths).toEqual(["writing", "review"]);
    expect(navigation.push).toHaveBeenCalledWith(`/apps/skills?source=${source.id}`);
  });

  it("pages through a source's skills from the first page and adds one by its folder", async () => {
    const folders = Array.from({ length: 31 }, (_, index) => `skill-${String(index).padStart(2, "0")}`);
    const made = await access.direct("POST", "/api/agents/skills/sources", {
      repository: "team/many",
      name: "Many",
      ref: "main",
      paths: folders,
    });
    renderAccess(<AppsScreen tab="skills" />, access.api, `source=${made.body.id}`);
    await screen.findByText("Page 1");
    expect(within(screen.getByTestId("skill-list")).getAllByRole("listitem")).toHaveLength(30);
    fireEvent.click(screen.getByRole("button", { name: "Next" }));
    await screen.findByText("Page 2");
    const list = screen.getByTestId("skill-list");
    await waitFor(() => expect(within(list).getAllByRole("listitem")).toHaveLength(1));
    fireEvent.click(within(list).getByRole("button", { name: "Add skill-30" }));
    await screen.findByText("Added skill-30");
    expect((await installed()).map((skill) => skill.id)).toContain("team/many/skill-30");
  });

  it("says so for an unknown source, and deletes a source after asking", async () => {
    await access.direct("POST", "/api/agents/skills/sources", { repository: "old/stuff" });
    renderAccess(<AppsScreen tab="skills" />, access.api, "source=src_missing");
    await screen.findByText("Skill source not found");
    cleanup();
    renderAccess(<AppsScreen tab="skills" />, access.api);
    fireEvent.click(await screen.findByRole("tab", { name: "Sources" }));
    const row = (await screen.findByTestId("skill-sources")).querySelector<HTMLElement>("li:last-child")!;
    expect(within(row).getByText("old/stuff")).toBeTruthy();
    fireEvent.click(within(row).getByRole("button", { name: "Delete source" }));
    const dialog = await screen.findByRole("alertdialog");
    expect(dialog.textContent).toContain("Skills you already added from it stay added.");
    fireEvent.click(within(dialog).getByRole("button", { name: "Delete" }));
    await waitFor(async () => {
      const sources = (await access.direct("GET", "/api/agents/skills/sources")).body as { repository: string }[];
      expect(sources.map((source) => source.repository)).not.toContain("old/stuff");
    });
  });
});
