import { describe, expect, it } from "vitest";
import { EMPTY_DRAFT, parseDraft, suggestNames } from "./agent-draft";

const DRAFT = { name: "Pip", you: { name: "Ana", notes: "" }, created: false };

describe("the creator's draft", () => {
  it.each([
    ["not JSON", "{", EMPTY_DRAFT],
    ["a name of the wrong type", JSON.stringify({ ...DRAFT, name: 3 }), EMPTY_DRAFT],
    ["no user", JSON.stringify({ name: "Pip", created: false }), EMPTY_DRAFT],
    ["an unknown personality", JSON.stringify({ ...DRAFT, personality: { kind: "loud" } }), EMPTY_DRAFT],
    ["a brief at 24:00", JSON.stringify({ ...DRAFT, brief: { kind: "weekdays", time: "24:00" } }), EMPTY_DRAFT],
    ["a minimal draft", JSON.stringify(DRAFT), DRAFT],
    [
      "a full draft",
      JSON.stringify({
        ...DRAFT,
        personality: { kind: "custom", text: "Dry" },
        focus: "work",
        brief: { kind: "none" },
      }),
      { ...DRAFT, personality: { kind: "custom", text: "Dry" }, focus: "work", brief: { kind: "none" } },
    ],
  ])("reads %s", (_case, stored, expected) => {
    expect(parseDraft(stored)).toEqual(expected);
  });

  it("suggests three names a seed, wrapping after the eighth", () => {
    expect(suggestNames(0)).toEqual(["Pip", "Juno", "Milo"]);
    expect(suggestNames(7)).toEqual(["Basil", "Echo", "Hugo"]);
    expect(suggestNames(8)).toEqual(suggestNames(0));
  });
});
