/** The app directory's fixed lists and how categories fall into its collections. */

/** The apps shown as featured, in order: the first six on the overview, all on the Featured page. */
export const FEATURED_APPS = [
  "gmail",
  "googledrive",
  "slack",
  "notion",
  "github",
  "googlecalendar",
  "outlook",
  "airtable",
  "linear",
  "trello",
  "hubspot",
  "dropbox",
] as const;
export const FEATURED_PREVIEW = 6;
export const COLLECTION_PREVIEW = 6;

/** The collections, in order, each with the words that put a category in it. */
export const COLLECTIONS = [
  {
    slug: "productivity",
    patterns: [
      "productivity",
      "project management",
      "task management",
      "calendar",
      "scheduling",
      "note taking",
      "knowledge management",
      "document",
      "file storage",
      "collaboration",
    ],
  },
  {
    slug: "communication",
    patterns: ["communication", "messaging", "email", "video conferenc", "chat", "meeting"],
  },
  {
    slug: "development",
    patterns: [
      "developer",
      "development",
      "software",
      "coding",
      "code",
      "devops",
      "version control",
      "database",
      "infrastructure",
    ],
  },
  { slug: "design", patterns: ["design", "creative", "creativity", "image", "video", "photo", "illustration"] },
  {
    slug: "business",
    patterns: [
      "business",
      "sales",
      "crm",
      "marketing",
      "finance",
      "accounting",
      "commerce",
      "payment",
      "customer support",
      "customer service",
      "recruitment",
      "human resources",
      "analytics",
    ],
  },
] as const;
export type CollectionSlug = (typeof COLLECTIONS)[number]["slug"];

interface Category {
  readonly slug: string;
  readonly name: string;
}

const words = (text: string) => text.toLowerCase().replace(/[_-]+/g, " ");

/** The first collection whose words occur in the category's slug or name; undefined for none. */
export function categoryCollection(category: Category): CollectionSlug | undefined {
  const haystacks = [words(category.slug), words(category.name)];
  return COLLECTIONS.find((collection) =>
    collection.patterns.some((pattern) => haystacks.some((haystack) => haystack.includes(pattern))),
  )?.slug;
}

/** The categories of each collection, in the order given. */
export function collectionCategories<T extends Category>(categories: readonly T[], collection: CollectionSlug): T[] {
  return categories.filter((category) => categoryCollection(category) === collection);
}

const UPPER = new Set(["ai", "api", "apis", "crm", "seo", "hr", "erp", "llm", "llms"]);

/** A category's name as shown: abbreviations in capitals, a leading lower-case word capitalised. */
export function categoryLabel(name: string): string {
  const spoken = name.replace(/\b[A-Za-z]+\b/g, (word) => (UPPER.has(word.toLowerCase()) ? word.toUpperCase() : word));
  return spoken.replace(/^[a-z]/, (letter) => letter.toUpperCase());
}

/** The first entry of each list, then the second of each, and so on; an entry seen before is left out. */
export function roundRobin<T extends { slug: string }>(lists: readonly (readonly T[])[]): T[] {
  const merged: T[] = [];
  const longest = Math.max(0, ...lists.map((list) => list.length));
  for (let index = 0; index < longest; index += 1)
    for (const list of lists) if (index < list.length) merged.push(list[index]!);
  return uniqueBySlug(merged);
}

export function uniqueBySlug<T extends { slug: string }>(apps: readonly T[]): T[] {
  const seen = new Set<string>();
  return apps.filter((app) => !seen.has(app.slug) && (seen.add(app.slug), true));
}
