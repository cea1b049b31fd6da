import type { App } from '../app.ts';
import { Fields, queryInt, readObject } from '../http/body.ts';
import { problems } from '../http/problem.ts';
import type { Router } from '../http/router.ts';
import { newId } from '../ids.ts';
import { Documents } from './documents.ts';
import { requireUser } from './guard.ts';
import { requireAgent } from './store.ts';

interface CatalogueSkill {
  id: string;
  name: string;
  source: string;
  /** The skill's folder in its repository. */
  path: string;
  description: string;
  installs: number;
  markdown: string;
}

/** The public skill catalogue of the development platform. */
const SKILLS: CatalogueSkill[] = [
  {
    id: 'lumaro/skills/meeting-notes',
    path: 'meeting-notes',
    name: 'Meeting notes',
    source: 'lumaro/skills',
    description: 'Turns a transcript into notes with actions.',
    installs: 1200,
    markdown: '# Meeting notes\n\nSummarise, then list actions with owners.\n',
  },
  {
    id: 'lumaro/skills/trip-planner',
    path: 'trip-planner',
    name: 'Trip planner',
    source: 'lumaro/skills',
    description: 'Plans a trip day by day.',
    installs: 800,
    markdown:
      '# Trip planner\n\nAsk for dates and budget first, then check [the rail map](https://rail.example/map) and [the notes](notes.md).\n',
  },
  {
    id: 'lumaro/skills/inbox-zero',
    path: 'inbox-zero',
    name: 'Inbox zero',
    source: 'lumaro/skills',
    description: 'Sorts e-mail into act, read and archive.',
    installs: 300,
    markdown: '# Inbox zero\n\nNever delete; archive instead.\n',
  },
];

interface SkillState {
  id: string;
  enabled: boolean;
}

interface SkillSource {
  id: string;
  name: string;
  repository: string;
  ref: string;
  paths: string[];
  skill_count: number;
}

const COMMIT = '0000000000000000000000000000000000000001';

/** The address of a skill's folder on GitHub: what a user pastes to add it. */
const folderUrl = (skill: CatalogueSkill) => `https://github.com/${skill.source}/tree/main/${skill.path}`;

/** Skills: the catalogue, installing, enabling and removing, and custom skill sources. */
export function skillRoutes(app: App, router: Router): void {
  const installed = new Documents<SkillState>(app.db, 'skill');
  const sources = new Documents<SkillSource>(app.db, 'skill-source');
  const agentUser = (ctx: Parameters<typeof requireUser>[1]) => {
    const user = requireUser(app, ctx);
    requireAgent(app.db, user.id);
    return user;
  };
  const sourceSkills = (userId: string): CatalogueSkill[] =>
    sources.list(userId).flatMap((source) =>
      source.paths.map((path) => ({
        id: `${source.repository}/${path}`,
        name: path.split('/').pop() || source.name,
        source: source.repository,
        path,
        description: `From ${source.name}`,
        installs: 0,
        markdown: `# ${path}\n`,
      })),
    );
  const find = (userId: string, id: string) => {
    const skill = [...SKILLS, ...sourceSkills(userId)].find(
      (candidate) => candidate.id === id || folderUrl(candidate) === id,
    );
    if (!skill) throw problems.notFound('skill.not_found', 'This skill does not exist');
    return skill;
  };
  const installedWire = (userId: string, skill: CatalogueSkill) => {
    const state = installed.get(userId, skill.id);
    return {
      id: skill.id,
      name: skill.name,
      source: skill.source,
      enabled: state?.enabled ?? false,
      description: skill.description,
    };
  };
  const listed = (userId: string, skill: CatalogueSkill) => ({
    ...installedWire(userId, skill),
    installs: skill.installs,
    url: `https://github.com/${skill.source}`,
    installed: installed.get(userId, skill.id) !== undefined,
    installation: 'github',
    install_url: folderUrl(skill),
  });
  const pageOf = (userId: string, all: CatalogueSkill[], query: URLSearchParams) => {
    const search = (query.get('search') ?? '').trim().toLowerCase();
    // Pages count from 0.
    const page = queryInt(query, 'page', 0, 0, 1_000_000);
    const perPage = queryInt(query, 'per_page', 30, 1, 100);
    const matching = all.filter(
      (skill) => search === '' || `${skill.name} ${skill.description}`.toLowerCase().includes(search),
    );
    const end = (page + 1) * perPage;
    const data = matching.slice(page * perPage, end).map((skill) => listed(userId, skill));
    return { data, page, per_page: perPage, total: matching.length, has_more: end < matching.length };
  };
  const idOf = async (ctx: Parameters<typeof requireUser>[1]) =>
    new Fields(await readObject(ctx.req)).string('id', { min: 1 });

  router.get('/v1/agents/skills', (ctx) => {
    const user = agentUser(ctx);
    const view = ctx.url.searchParams.get('view');
    if (view !== null && !['trending', 'hot', 'all-time'].includes(view))
      throw problems.invalid('"view" must be trending, hot or all-time.');
    const ordered = [...SKILLS].sort((a, b) => b.installs - a.installs);
    return { json: pageOf(user.id, ordered, ctx.url.searchParams) };
  });

  router.get('/v1/agents/skills/detail', (ctx) => {
    const user = agentUser(ctx);
    const skill = find(user.id, ctx.url.searchParams.get('id') ?? '');
    return {
      json: {
        ...installedWire(user.id, skill),
        installed: installed.get(user.id, skill.id) !== undefined,
        markdown: skill.markdown,
        commit_sha: COMMIT,
      },
    };
  });

  router.get('/v1/agents/skills/installed', (ctx) => {
    const user = agentUser(ctx);
    return { json: installed.list(user.id).map((state) => installedWire(user.id, find(user.id, state.id))) };
  });

  router.post('/v1/agents/skills/install', async (ctx) => {
    const user = agentUser(ctx);
    const skill = find(user.id, await idOf(ctx));
    installed.put(user.id, skill.id, { id: skill.id, enabled: true });
    return { status: 204 };
  });

  router.post('/v1/agents/skills/uninstall', async (ctx) => {
    const user = agentUser(ctx);
    const id = await idOf(ctx);
    if (!installed.delete(user.id, id)) throw problems.notFound('skill.not_installed', 'This skill is not installed');
    return { status: 204 };
  });

  router.post('/v1/agents/skills/enabled', async (ctx) => {
    const user = agentUser(ctx);
    const fields = new Fields(await readObject(ctx.req));
    const id = fields.string('id', { min: 1 });
    const enabled = fields.boolean('enabled');
    if (!installed.get(user.id, id)) throw problems.notFound('skill.not_installed', 'This skill is not installed');
    installed.put(user.id, id, { id, enabled });
    return { status: 204 };
  });

  router.get('/v1/agents/skills/sources', (ctx) => ({ json: sources.list(agentUser(ctx).id) }));

  router.post('/v1/agents/skills/sources', async (ctx) => {
    const user = agentUser(ctx);
    const fields = new Fields(await readObject(ctx.req));
    const repository = fields.string('repository', { min: 1, max: 512 });
    const paths = fields.stringArray('paths') ?? [];
    if (paths.some((path) => path.length > 512))
      throw problems.invalid('Each of "paths" may have at most 512 characters.');
    const source: SkillSource = {
      id: newId('src'),
      // Left out, the source is named for its repository and read from its main branch.
      name: fields.optionalString('name', { min: 1, max: 100 }) ?? repository.split('/').pop()!,
      repository,
      ref: fields.optionalString('ref', { min: 1, max: 200 }) ?? 'main',
      paths,
      skill_count: paths.length,
    };
    return { status: 201, json: sources.put(user.id, source.id, source) };
  });

  router.post('/v1/agents/skills/sources/remove', async (ctx) => {
    const user = agentUser(ctx);
    if (!sources.delete(user.id, await idOf(ctx)))
      throw problems.notFound('skill_source.not_found', 'This skill source does not exist');
    return { status: 204 };
  });

  router.get('/v1/agents/skills/sources/{id}/skills', (ctx) => {
    const user = agentUser(ctx);
    const source = sources.get(user.id, ctx.params.id!);
    if (!source) throw problems.notFound('skill_source.not_found', 'This skill source does not exist');
    return {
      json: pageOf(
        user.id,
        sourceSkills(user.id).filter((skill) => skill.source === source.repository),
        ctx.url.searchParams,
      ),
    };
  });
}
