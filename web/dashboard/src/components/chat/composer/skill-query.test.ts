import { describe, expect, it } from "vitest";
import { cycleIndex, matchingSkills, skillQuery } from "./skill-query";

describe("the skill picker's reading of the text", () => {
  it.each([
    ["/", ""],
    ["/re", "re"],
    ["/re ", null],
    ["re", null],
    [" /re", null],
    ["/re\nx", null],
  ])("%j searches for %j", (text, query) => {
    expect(skillQuery(text)).toBe(query);
  });

  it("lists the enabled skills whose name contains the letters, ignoring case", () => {
    const skills = [
      { name: "Research", enabled: true },
      { name: "Recipes", enabled: false },
      { name: "Pre-read", enabled: true },
      { name: "Travel", enabled: true },
    ];
    expect(matchingSkills(skills, "RE").map((skill) => skill.name)).toEqual(["Research", "Pre-read"]);
  });

  it.each([
    [0, 1, 3, 1],
    [2, 1, 3, 0],
    [0, -1, 3, 2],
    [0, 1, 0, 0],
  ])("from %i by %i among %i is %i", (index, step, count, next) => {
    expect(cycleIndex(index, step, count)).toBe(next);
  });
});
