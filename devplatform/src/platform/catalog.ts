/** Fixed catalogues the platform serves: models, roles and the onboarding choices. */

export const DEFAULT_MODEL = 'lumaro/scripted-standard';

export const MODELS = [
  {
    id: 'lumaro/scripted-standard',
    name: 'Scripted Standard',
    label: 'Standard',
    description: 'The development agent with its default script.',
    provider: 'lumaro',
    provider_name: 'Lumaro',
    context_length: 200000,
    input_cost_per_mtok: 0,
    output_cost_per_mtok: 0,
    capabilities: { vision: true, tools: true, reasoning: false },
    recommended: true,
    supports_vision: true,
  },
  {
    id: 'lumaro/scripted-thinker',
    name: 'Scripted Thinker',
    label: 'Thinker',
    description: 'The same script, labelled as a reasoning model.',
    provider: 'lumaro',
    provider_name: 'Lumaro',
    context_length: 128000,
    input_cost_per_mtok: 1.5,
    output_cost_per_mtok: 6,
    capabilities: { vision: false, tools: true, reasoning: true },
    recommended: false,
    supports_vision: false,
  },
];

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
