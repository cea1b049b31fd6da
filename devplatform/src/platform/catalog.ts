/** Fixed catalogues the platform serves: models, roles and the onboarding choices. */

export const DEFAULT_MODEL = 'lumaro/scripted-standard';

interface ModelSpec {
  readonly id: string;
  readonly name: string;
  readonly label: string;
  readonly description?: string;
  readonly context: number;
  /** Dollars per million input and output tokens. */
  readonly cost: readonly [number, number];
  /** Credits per message; absent for an included model. */
  readonly credits?: number;
  /** Which of reasoning, vision and tools it has, as letters r, v, t. */
  readonly traits: string;
  readonly recommended?: boolean;
}

const PROVIDERS: Record<string, { readonly name: string; readonly models: readonly ModelSpec[] }> = {
  lumaro: {
    name: 'Lumaro',
    models: [
      {
        id: 'lumaro/scripted-standard',
        name: 'Scripted Standard',
        label: 'Standard',
        description: 'The development agent with its default script.',
        context: 200000,
        cost: [0, 0],
        traits: 'vt',
        recommended: true,
      },
      {
        id: 'lumaro/scripted-thinker',
        name: 'Scripted Thinker',
        label: 'Thinker',
        description: 'The same script, labelled as a reasoning model.',
        context: 128000,
        cost: [1.5, 6],
        credits: 2.34,
        traits: 'rt',
      },
    ],
  },
  anthropic: {
    name: 'Anthropic',
    models: [
      {
        id: 'anthropic/claude-opus-4.5',
        name: 'Claude Opus 4.5',
        label: 'Opus 4.5',
        context: 200000,
        cost: [5, 25],
        credits: 12.6,
        traits: 'rvt',
        recommended: true,
      },
      {
        id: 'anthropic/claude-sonnet-4.5',
        name: 'Claude Sonnet 4.5',
        label: 'Sonnet 4.5',
        context: 1000000,
        cost: [3, 15],
        credits: 5,
        traits: 'rvt',
        recommended: true,
      },
      {
        id: 'anthropic/claude-haiku-4.5',
        name: 'Claude Haiku 4.5',
        label: 'Haiku 4.5',
        context: 200000,
        cost: [1, 5],
        credits: 1,
        traits: 'vt',
      },
    ],
  },
  openai: {
    name: 'OpenAI',
    models: [
      {
        id: 'openai/gpt-5.1',
        name: 'OpenAI GPT-5.1',
        label: 'GPT-5.1',
        context: 400000,
        cost: [1.25, 10],
        credits: 3.2,
        traits: 'rvt',
        recommended: true,
      },
      {
        id: 'openai/gpt-5-mini',
        name: 'OpenAI GPT-5 Mini',
        label: 'GPT-5 Mini',
        context: 400000,
        cost: [0.25, 2],
        credits: 0.6,
        traits: 'rvt',
      },
      {
        id: 'openai/gpt-5-nano',
        name: 'OpenAI GPT-5 Nano',
        label: 'GPT-5 Nano',
        context: 400000,
        cost: [0.05, 0.4],
        credits: 0.05,
        traits: 'rvt',
      },
      {
        id: 'openai/gpt-oss-120b',
        name: 'OpenAI gpt-oss-120b',
        label: 'gpt-oss-120b',
        context: 131072,
        cost: [0.1, 0.5],
        traits: 'rt',
      },
      {
        id: 'openai/gpt-4.1',
        name: 'OpenAI GPT-4.1',
        label: 'GPT-4.1',
        context: 1047576,
        cost: [2, 8],
        credits: 4,
        traits: 'vt',
      },
    ],
  },
  google: {
    name: 'Google',
    models: [
      {
        id: 'google/gemini-3-pro',
        name: 'Google Gemini 3 Pro',
        label: 'Gemini 3 Pro',
        context: 1048576,
        cost: [2, 12],
        credits: 4.5,
        traits: 'rvt',
        recommended: true,
      },
      {
        id: 'google/gemini-2.5-flash',
        name: 'Google Gemini 2.5 Flash',
        label: 'Gemini 2.5 Flash',
        context: 1048576,
        cost: [0.3, 2.5],
        credits: 0.8,
        traits: 'rvt',
      },
      {
        id: 'google/gemini-2.5-flash-lite',
        name: 'Google Gemini 2.5 Flash Lite',
        label: 'Gemini 2.5 Flash Lite',
        context: 1048576,
        cost: [0.1, 0.4],
        traits: 'vt',
      },
      {
        id: 'google/gemma-3-27b',
        name: 'Google Gemma 3 27B',
        label: 'Gemma 3 27B',
        context: 131072,
        cost: [0.09, 0.16],
        traits: 'v',
      },
    ],
  },
  mistralai: {
    name: 'Mistral',
    models: [
      {
        id: 'mistralai/mistral-large-3',
        name: 'Mistral Large 3',
        label: 'Large 3',
        context: 262144,
        cost: [0.5, 1.5],
        credits: 0.9,
        traits: 'vt',
      },
      {
        id: 'mistralai/mistral-medium-3.1',
        name: 'Mistral Medium 3.1',
        label: 'Medium 3.1',
        context: 131072,
        cost: [0.4, 2],
        credits: 0.7,
        traits: 'vt',
      },
      {
        id: 'mistralai/magistral-medium',
        name: 'Mistral Magistral Medium',
        label: 'Magistral Medium',
        context: 40960,
        cost: [2, 5],
        credits: 2.8,
        traits: 'rt',
      },
      {
        id: 'mistralai/devstral-small',
        name: 'Mistral Devstral Small',
        label: 'Devstral Small',
        context: 131072,
        cost: [0.07, 0.28],
        traits: 't',
      },
    ],
  },
  deepseek: {
    name: 'DeepSeek',
    models: [
      {
        id: 'deepseek/deepseek-v3.2',
        name: 'DeepSeek V3.2',
        label: 'V3.2',
        context: 163840,
        cost: [0.27, 0.4],
        traits: 'rt',
        recommended: true,
      },
      {
        id: 'deepseek/deepseek-r1',
        name: 'DeepSeek R1',
        label: 'R1',
        context: 163840,
        cost: [0.7, 2.5],
        credits: 1.4,
        traits: 'r',
      },
    ],
  },
  qwen: {
    name: 'Qwen',
    models: [
      {
        id: 'qwen/qwen3-max',
        name: 'Qwen3 Max',
        label: 'Qwen3 Max',
        context: 262144,
        cost: [1.2, 6],
        credits: 2.6,
        traits: 'rt',
      },
      {
        id: 'qwen/qwen3-vl-235b',
        name: 'Qwen3 VL 235B',
        label: 'Qwen3 VL',
        context: 131072,
        cost: [0.3, 1.2],
        credits: 0.5,
        traits: 'rvt',
      },
      {
        id: 'qwen/qwen3-coder',
        name: 'Qwen3 Coder 480B',
        label: 'Qwen3 Coder',
        context: 262144,
        cost: [0.22, 0.95],
        traits: 't',
      },
      {
        id: 'qwen/qwen3-30b-a3b',
        name: 'Qwen3 30B A3B',
        label: 'Qwen3 30B',
        context: 40960,
        cost: [0.06, 0.22],
        traits: 'rt',
      },
    ],
  },
  'x-ai': {
    name: 'xAI',
    models: [
      {
        id: 'x-ai/grok-4',
        name: 'xAI Grok 4',
        label: 'Grok 4',
        context: 256000,
        cost: [3, 15],
        credits: 8.4,
        traits: 'rvt',
      },
      {
        id: 'x-ai/grok-4-fast',
        name: 'xAI Grok 4 Fast',
        label: 'Grok 4 Fast',
        context: 2000000,
        cost: [0.2, 0.5],
        credits: 0.3,
        traits: 'rvt',
      },
    ],
  },
  'meta-llama': {
    name: 'Meta',
    models: [
      {
        id: 'meta-llama/llama-4-maverick',
        name: 'Meta Llama 4 Maverick',
        label: 'Llama 4 Maverick',
        context: 1048576,
        cost: [0.15, 0.6],
        traits: 'vt',
      },
      {
        id: 'meta-llama/llama-4-scout',
        name: 'Meta Llama 4 Scout',
        label: 'Llama 4 Scout',
        context: 327680,
        cost: [0.08, 0.3],
        traits: 'vt',
      },
    ],
  },
  moonshotai: {
    name: 'Moonshot AI',
    models: [
      {
        id: 'moonshotai/kimi-k2-thinking',
        name: 'Moonshot Kimi K2 Thinking',
        label: 'Kimi K2 Thinking',
        context: 262144,
        cost: [0.6, 2.5],
        credits: 1.6,
        traits: 'rt',
      },
      {
        id: 'moonshotai/kimi-k2',
        name: 'Moonshot Kimi K2',
        label: 'Kimi K2',
        context: 131072,
        cost: [0.5, 2.4],
        credits: 1.2,
        traits: 't',
      },
    ],
  },
  'z-ai': {
    name: 'Z.ai',
    models: [
      {
        id: 'z-ai/glm-4.6',
        name: 'Z.ai GLM 4.6',
        label: 'GLM 4.6',
        context: 202752,
        cost: [0.4, 1.75],
        credits: 0.9,
        traits: 'rt',
      },
      {
        id: 'z-ai/glm-4.5v',
        name: 'Z.ai GLM 4.5V',
        label: 'GLM 4.5V',
        context: 65536,
        cost: [0.5, 1.8],
        credits: 1.1,
        traits: 'rvt',
      },
    ],
  },
};

/** The model catalogue, provider by provider; models without credits per message are included in the plan. */
export const MODELS = Object.entries(PROVIDERS).flatMap(([provider, entry]) =>
  entry.models.map((model) => ({
    id: model.id,
    name: model.name,
    label: model.label,
    description: model.description ?? `${model.name} from ${entry.name}.`,
    provider,
    provider_name: entry.name,
    context_length: model.context,
    input_cost_per_mtok: model.cost[0],
    output_cost_per_mtok: model.cost[1],
    capabilities: {
      vision: model.traits.includes('v'),
      tools: model.traits.includes('t'),
      reasoning: model.traits.includes('r'),
    },
    recommended: model.recommended === true,
    supports_vision: model.traits.includes('v'),
    tier: model.credits === undefined ? 'included' : 'premium',
    credits_per_message: model.credits ?? null,
  })),
);

export const ROLES = {
  items: [
    { name: 'researcher', description: 'Finds and summarises information.' },
    { name: 'writer', description: 'Drafts and edits text.' },
  ],
};

export const ONBOARDING_CATALOG = {
  focuses: [
    { id: 'work', name: 'Work', description: 'E-mail, calendar and documents.' },
    { id: 'life', name: 'Life admin', description: 'Bills, appointments and errands.' },
    { id: 'learning', name: 'Learning', description: 'Study plans and explanations.' },
  ],
  vibes: [
    { id: 'calm', name: 'Calm', sample: 'Sure, I will take care of it.' },
    { id: 'cheerful', name: 'Cheerful', sample: 'On it! This will be fun.' },
    { id: 'brief', name: 'Brief', sample: 'Done.' },
  ],
};
