import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { renderAccess, startAccessPlatform, type AccessPlatform } from "../permissions/access.support";
import { AppsCategoryScreen } from "./AppsCategoryScreen";
import { AppsScreen } from "./AppsScreen";

let access: AccessPlatform;
beforeAll(async () => {
  access = await startAccessPlatform("directory@example.com");
}, 60_000);
afterAll(async () => access?.dispose());
afterEach(cleanup);

const slugs = (list: HTMLElement) =>
  [...list.querySelectorAll("li[data-app]")].map((row) => row.getAttribute("data-app"));

describe("the Browse tab", { timeout: 20_000 }, () => {
  it("shows the featured apps that answered to their own name, then one preview per collection", async () => {
    renderAccess(<AppsScreen />, access.api, "tab=browse");
    const featured = await screen.findByTestId("apps-section-featured");
    await waitFor(() => expect(slugs(featured)).toEqual(["gmail", "github", "googlecalendar"]));
    expect(slugs(await screen.findByTestId("apps-section-collection-communication"))).toEqual(["gmail"]);
    expect(slugs(await screen.findByTestId("apps-section-collection-development"))).toEqual(["github"]);
    expect(within(featured).getByRole("link", { name: "See all" }).getAttribute("href")).toContain(
      "/apps/category/featured",
    );
  });

  it.each([
    { category: "collection-productivity", apps: ["googlecalendar"] },
    { category: "developer-tools", apps: ["github"] },
    { category: "featured", apps: ["gmail", "github", "googlecalendar"] },
  ])("lists the apps of $category", async ({ category, apps }) => {
    renderAccess(<AppsCategoryScreen category={category} />, access.api);
    await waitFor(() => expect(slugs(screen.getByTestId("apps-directory"))).toEqual(apps));
  });

  it("searches the directory, and opens a category from More categories by its label", async () => {
    const { navigation } = renderAccess(<AppsScreen />, access.api, "tab=browse");
    fireEvent.change(screen.getByRole("searchbox", { name: "Search apps" }), { target: { value: "calendar" } });
    await waitFor(() => expect(slugs(screen.getByTestId("apps-directory"))).toEqual(["googlecalendar"]));
    const more = screen.getByRole("combobox", { name: "More categories" });
    await within(more).findByRole("option", { name: "Developer tools" });
    fireEvent.change(more, { target: { value: "developer-tools" } });
    expect(navigation.push).toHaveBeenCalledWith("/apps/category/developer-tools");
  });
});
