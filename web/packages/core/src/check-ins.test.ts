import { describe, expect, it } from "vitest";
import { checkInFor, withCheckIn } from "./check-ins";

describe("check-ins", () => {
  it.each([
    [{ enabled: true, interval_minutes: 180 }, "often"],
    [{ enabled: true, interval_minutes: 300 }, "sometimes"],
    [{ enabled: true, interval_minutes: 15 }, "often"],
    [{ enabled: true, interval_minutes: 900 }, "daily"],
    [{ enabled: false, interval_minutes: 1440 }, "off"],
  ])("reads %j as %s", (heartbeat, id) => {
    expect(checkInFor(heartbeat)).toBe(id);
  });

  it("keeps the interval when turned off and sets it when turned on", () => {
    const off = withCheckIn({ enabled: true, interval_minutes: 240 }, "off");
    expect(off).toEqual({ enabled: false, interval_minutes: 240 });
    expect(withCheckIn(off, "daily")).toEqual({ enabled: true, interval_minutes: 1440 });
  });
});
