import { describe, expect, it } from "vitest";
import { categoryCollection, categoryLabel, roundRobin } from "./app-directory";

describe("the app directory's collections", () => {
  it.each([
    { slug: "project_management", name: "Project management", collection: "productivity" },
    { slug: "email", name: "Email", collection: "communication" },
    { slug: "video-conferencing", name: "Video conferencing", collection: "communication" },
    // "video" also matches design, but communication comes first.
    { slug: "crm", name: "crm tools", collection: "business" },
    { slug: "dev", name: "Version control", collection: "development" },
    { slug: "gaming", name: "Gaming", collection: undefined },
  ])("$name falls in $collection", ({ slug, name, collection }) => {
    expect(categoryCollection({ slug, name })).toBe(collection);
  });

  it.each([
    ["crm tools", "CRM tools"],
    ["AI and LLMs", "AI and LLMS"],
    ["apis for seo", "APIS for SEO"],
    ["Human resources", "Human resources"],
    ["hr", "HR"],
  ])("labels %s as %s", (name, label) => {
    expect(categoryLabel(name)).toBe(label);
  });

  it("interleaves each category's apps and keeps an app listed twice at its first place", () => {
    const email = [{ slug: "gmail" }, { slug: "outlook" }, { slug: "superhuman" }];
    const calendar = [{ slug: "googlecalendar" }, { slug: "gmail" }];
    expect(roundRobin([email, calendar]).map((app) => app.slug)).toEqual([
      "gmail",
      "googlecalendar",
      "outlook",
      "superhuman",
    ]);
  });
});
