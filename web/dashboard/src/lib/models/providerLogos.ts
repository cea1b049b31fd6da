/** Where a model provider's logo comes from. */

/** The image host of the public model catalogue, the one the content policy lets images load from. */
export const MODEL_LOGO_HOST = "https://models.dev";

/** The product's own provider id. */
export const OWN_PROVIDER = "lumaro";

export const OWN_ICON = "/brand/icon.svg";

export const LOGO_IDS: Readonly<Record<string, string>> = {
  amazon: "amazon-bedrock",
  anthropic: "anthropic",
  "arcee-ai": "arcee",
  "bytedance-seed": "volcengine",
  cohere: "cohere",
  deepseek: "deepseek",
  google: "google",
  inception: "inception",
  meituan: "longcat",
  meta: "meta",
  "meta-llama": "llama",
  minimax: "minimax",
  mistralai: "mistral",
  moonshotai: "moonshotai",
  nvidia: "nvidia",
  openai: "openai",
  poolside: "poolside",
  qwen: "alibaba",
  stepfun: "stepfun",
  thinkingmachines: "thinkingmachines",
  "x-ai": "xai",
  xiaomi: "xiaomi",
  "z-ai": "zai",
};

export function providerLogoUrl(provider: string): string | undefined {
  const logo = Object.hasOwn(LOGO_IDS, provider) ? LOGO_IDS[provider] : undefined;
  return logo === undefined ? undefined : `${MODEL_LOGO_HOST}/logos/${logo}.svg`;
}
