import { describe, expect, it } from "vitest";
import { modelCatalog as readCatalog } from "@lumaro/client";
import {
  currentModel,
  formatContext,
  formatContextPages,
  formatModelCost,
  modelCatalog,
  modelCostLevel,
  modelProviders,
  type Model,
} from "./catalog";

function model(id: string, extra: Partial<Model> = {}): Model {
  const provider = extra.provider ?? id.split("/")[0]!;
  return {
    id,
    name: `Full ${id}`,
    label: id.split("/")[1]!,
    description: "",
    provider,
    provider_name: extra.provider_name ?? provider.toUpperCase(),
    context_length: 100_000,
    capabilities: { reasoning: false, vision: false, tools: true },
    recommended: false,
    credits_per_message: 2,
    ...extra,
  };
}

const CATALOG = [
  model("acme/fast", { recommended: true, tier: "included" }),
  model("acme/deep", { capabilities: { reasoning: true, vision: false, tools: true } }),
  model("bolt/eye", { capabilities: { reasoning: false, vision: true, tools: true }, credits_per_message: undefined }),
  model("bolt/sky fast"),
  model("corp/one", { recommended: true }),
];

const ids = (models: readonly Model[]) => models.map((item) => item.id);

describe("the model catalogue's sections", () => {
  it("lists a recommended model under Recommended and again under its provider", () => {
    const { sections } = modelCatalog(CATALOG);
    expect(sections.map((section) => [section.id, ids(section.models)])).toEqual([
      ["recommended", ["acme/fast", "corp/one"]],
      ["acme", ["acme/fast", "acme/deep"]],
      ["bolt", ["bolt/eye", "bolt/sky fast"]],
      ["corp", ["corp/one"]],
    ]);
  });

  it("drops Recommended when a provider is chosen", () => {
    const { sections } = modelCatalog(CATALOG, { provider: "acme" });
    expect(sections.map((section) => section.id)).toEqual(["acme"]);
  });

  it.each([
    ["two words in any order across label and provider name", "fast ACME", ["acme/fast"]],
    ["a word of the id", "sky", ["bolt/sky fast"]],
    ["a word that matches nothing", "zebra", []],
  ])("searches by %s", (_case, query, expected) => {
    const view = modelCatalog(CATALOG, { query });
    expect(ids(view.visible)).toEqual(expected);
    expect(view.sections.map((section) => section.id)).toEqual(expected.length === 0 ? [] : ["search"]);
  });

  it.each([
    [1, "1 model"],
    [2, "2 models"],
  ])("names the search section by its count (%i)", (count, name) => {
    const query = count === 1 ? "deep" : "acme";
    expect(modelCatalog(CATALOG, { query }).sections[0]!.name).toBe(name);
  });

  it.each([
    ["included", ["acme/fast", "bolt/eye"]],
    ["reasoning", ["acme/deep"]],
    ["vision", ["bolt/eye"]],
  ] as const)("filters by the trait %s", (trait, expected) => {
    expect(ids(modelCatalog(CATALOG, { trait }).visible)).toEqual(expected);
  });

  it("orders providers by count, then equal counts by name", () => {
    const models = [model("zed/a"), model("zed/b"), model("beta/a"), model("alpha/a")];
    expect(modelProviders(models).map((provider) => [provider.id, provider.count])).toEqual([
      ["zed", 2],
      ["alpha", 1],
      ["beta", 1],
    ]);
  });
});

describe("the wording of a model's cost and context", () => {
  it.each([
    [undefined, "included", "Included", 0],
    [null, undefined, "Included", 0],
    [0.05, undefined, "Under 0.1 credits", 1],
    [2.34, undefined, "About 2.3 credits", 2],
    [12.6, undefined, "About 13 credits", 4],
    [1, undefined, "About 1 credit", 2],
    [5, undefined, "About 5 credits", 3],
    [5, "included", "Included", 0],
  ])("credits %s of tier %s read %s at level %i", (credits, tier, text, level) => {
    const item = model("a/b", { credits_per_message: credits ?? undefined, tier });
    expect([formatModelCost(item), modelCostLevel(item)]).toEqual([text, level]);
  });

  it.each([
    [200_000, "200K", "about 300 pages"],
    [1_049_999, "1M", "about 1,600 pages"],
    [1_500_000, "1.5M", "about 2,300 pages"],
    [400, "400", "about 1 page"],
    [80_000, "80K", "about 120 pages"],
  ])("%i tokens read %s and %s", (tokens, context, pages) => {
    expect([formatContext(tokens), formatContextPages(tokens)]).toEqual([context, pages]);
  });
});

describe("the current model", () => {
  it("falls back to the first included model when the configured one left the catalogue", () => {
    expect(currentModel(CATALOG, "gone/model")?.id).toBe("acme/fast");
    expect(currentModel(CATALOG, "corp/one")?.id).toBe("corp/one");
    expect(currentModel(undefined, "corp/one")).toBeUndefined();
  });
});

describe("reading the catalogue from the platform", () => {
  it("leaves out invalid models and keeps the others", () => {
    const good = { ...model("acme/fast"), credits_per_message: null };
    const answer = {
      items: [
        good,
        { ...good, id: "x/no-provider-name", provider_name: undefined },
        { ...good, id: "x/null-capabilities", capabilities: null },
        "not a model",
      ],
    };
    expect(readCatalog(answer).items.map((item) => item.id)).toEqual(["acme/fast"]);
  });

  it("refuses an answer without an items array", () => {
    expect(() => readCatalog({ models: [] })).toThrow();
  });
});
