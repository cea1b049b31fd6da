/** The skill picker's reading of the composer's text. */

/** The letters after "/" while the whole text is a slash and non-space characters; null otherwise. */
export function skillQuery(text: string): string | null {
  const match = /^\/(\S*)$/.exec(text);
  return match ? match[1]! : null;
}

interface NamedSkill {
  readonly name: string;
  readonly enabled: boolean;
}

/** The enabled skills whose name contains the letters, ignoring case, in the given order. */
export function matchingSkills<T extends NamedSkill>(skills: readonly T[], query: string): T[] {
  const letters = query.toLowerCase();
  return skills.filter((skill) => skill.enabled && skill.name.toLowerCase().includes(letters));
}

/** The highlight after moving by `step` through `count` entries, wrapping around at both ends. */
export function cycleIndex(index: number, step: number, count: number): number {
  return count === 0 ? 0 : (((index + step) % count) + count) % count;
}
