import { catalogs } from "@lumaro/localization";
import { describe, expect, it } from "vitest";
import { MENU_UNAVAILABLE_KEY } from "./application-menu";
import { LINK_UNSUPPORTED_KEY } from "./external-link";

describe("desktop catalogue keys", () => {
  it("the desktop's link and menu errors exist", () => {
    expect(catalogs.en[LINK_UNSUPPORTED_KEY]).toBe("This link cannot be opened.");
    expect(catalogs.en[MENU_UNAVAILABLE_KEY]).toBe("Desktop menu actions are unavailable.");
  });
});
