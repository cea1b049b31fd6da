import { describe, expect, it } from "vitest";
import { clampPanelShare, isSheetLayout, routeWithTab, routeWithoutPanel, type PanelTab } from "./side-panel";

describe("side panel query rules", () => {
  it.each([
    ["activity", "sort=new", {}, "/home?sort=new&panel=activity"],
    ["activity", "panel=approvals&approval=a1", { run: "r1" }, "/home?panel=activity&run=r1"],
    ["activity", "panel=activity&run=r1", {}, "/home?panel=activity&run=r1"],
    ["approvals", "panel=activity&run=r1", { approval: "a2" }, "/home?panel=approvals&approval=a2"],
    ["approvals", "panel=approvals&approval=a1", {}, "/home?panel=approvals&approval=a1"],
    ["about", "panel=approvals&approval=a1&run=r1&x=1", {}, "/home?panel=about&x=1"],
  ] as const)("opening %s over ?%s with %j gives %s", (tab, query, selection, route) => {
    expect(routeWithTab("/home", new URLSearchParams(query), tab as PanelTab, selection)).toBe(route);
  });

  it("showing an item drops every panel parameter and keeps the rest", () => {
    expect(routeWithoutPanel("/ideas", new URLSearchParams("panel=activity&run=r1&approval=a&tab=x"))).toBe(
      "/ideas?tab=x",
    );
    expect(routeWithoutPanel("/ideas", new URLSearchParams("panel=about"))).toBe("/ideas");
  });

  it.each([
    [0.45, 1600, 0.45],
    [0.1, 1600, 0.3],
    [0.1, 800, 0.4],
    [0.9, 1600, 0.7],
  ])("a share of %s at %s px is %s", (share, width, clamped) => {
    expect(clampPanelShare(share, width)).toBeCloseTo(clamped);
  });

  it("is a bottom sheet below 760 px", () => {
    expect([isSheetLayout(759), isSheetLayout(760)]).toEqual([true, false]);
  });
});
