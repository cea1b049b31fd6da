import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  DesktopLocaleProvider,
  LOCALE_STORAGE_KEY,
  LanguageSelect,
  LanguageSync,
  Localizer,
  applyStartupLocale,
  matchLocale,
  richText,
  useLocale,
  useLocaleChoice,
  type Catalogs,
  type LanguageAccount,
} from "../src/index";

const CATALOGS: Catalogs = {
  en: {
    "files.count": "{count, plural, one {# file} other {# files}}",
    "only.english": "Only {what}",
    "web.language.label": "Language",
  },
  es: { "files.count": "{count, plural, one {# archivo} other {# archivos}}", "web.language.label": "Idioma" },
};

function memoryStorage(initial: Record<string, string> = {}) {
  const items = new Map(Object.entries(initial));
  return {
    items,
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => void items.set(key, value),
  };
}

const failingStorage = () => ({
  getItem: (): string | null => {
    throw new Error("storage disabled");
  },
  setItem: () => {
    throw new Error("storage disabled");
  },
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  document.documentElement.removeAttribute("lang");
});

describe("locale matching", () => {
  it.each([
    [["fr-FR", "es-MX"], "es"],
    [["pt-BR"], "en"],
    [[" ES_es "], "es"],
    [["en-GB", "es"], "en"],
    [[], "en"],
  ])("%j gives %s", (tags, locale) => {
    expect(matchLocale(tags)).toBe(locale);
  });
});

describe("localizer", () => {
  it("switches catalogue and formats by the new tag, telling subscribers only on a real change", () => {
    const localizer = new Localizer(CATALOGS);
    const listener = vi.fn();
    localizer.subscribe(listener);
    const before = localizer.getSnapshot();
    expect(localizer.message("files.count", { count: 1234 })).toBe("1,234 files");

    localizer.setLocale("en");
    expect(listener).not.toHaveBeenCalled();
    expect(localizer.getSnapshot()).toBe(before);

    localizer.setLocale("es");
    expect(listener).toHaveBeenCalledTimes(1);
    expect(localizer.getSnapshot()).toEqual({ locale: "es", tag: "es-ES" });
    expect(localizer.message("files.count", { count: 12345 })).toBe("12.345 archivos");
    expect(localizer.formatList(["a", "b", "c"])).toBe("a, b y c");
    expect(localizer.formatRelativeTime(-1, "day", { numeric: "auto" })).toBe("ayer");
    expect(localizer.formatDate(Date.UTC(2026, 0, 5), { month: "long", timeZone: "UTC" })).toBe("enero");
  });

  it("falls back to the English template, then to the key", () => {
    const localizer = new Localizer(CATALOGS, "es");
    expect(localizer.message("only.english", { what: "this" })).toBe("Only this");
    expect(localizer.message("no.such.key")).toBe("no.such.key");
  });
});

describe("start-up locale", () => {
  it.each([
    ["a saved supported locale wins over the browser", { [LOCALE_STORAGE_KEY]: "es" }, ["en-US"], "es", "es-ES"],
    ["an unsupported saved value is ignored", { [LOCALE_STORAGE_KEY]: "de" }, ["fr-FR", "es-MX"], "es", "es-ES"],
    ["nothing saved and no match gives English", {}, ["pt-BR"], "en", "en-US"],
  ])("%s", (_, saved, languages, locale, tag) => {
    const localizer = new Localizer(CATALOGS);
    expect(applyStartupLocale({ localizer, languages, storage: () => memoryStorage(saved) })).toBe(locale);
    expect(localizer.locale).toBe(locale);
    expect(document.documentElement.lang).toBe(tag);
  });

  it("treats unreadable storage as nothing saved", () => {
    const localizer = new Localizer(CATALOGS);
    expect(applyStartupLocale({ localizer, languages: ["es-AR"], storage: failingStorage })).toBe("es");
  });
});

function ChoiceProbe({ onChoice }: { onChoice: (choice: ReturnType<typeof useLocaleChoice>) => void }) {
  onChoice(useLocaleChoice());
  return <span data-testid="locale">{useLocale()}</span>;
}

describe("locale choice", () => {
  function renderChoice(
    props: {
      storage?: () => ReturnType<typeof memoryStorage> | ReturnType<typeof failingStorage>;
      account?: () => LanguageAccount | null;
    },
    extra?: React.ReactNode,
  ) {
    const localizer = new Localizer(CATALOGS);
    let choice!: ReturnType<typeof useLocaleChoice>;
    render(
      <DesktopLocaleProvider
        localizer={localizer}
        storage={props.storage ?? (() => memoryStorage())}
        account={props.account}
      >
        <ChoiceProbe onChoice={(c) => (choice = c)} />
        {extra}
      </DesktopLocaleProvider>,
    );
    return { localizer, choice: () => choice };
  }

  it("saves the choice, switches, re-renders and keeps the document's language in step", () => {
    const storage = memoryStorage();
    const { localizer, choice } = renderChoice({ storage: () => storage });
    act(() => choice().choose("es"));
    expect(storage.items.get(LOCALE_STORAGE_KEY)).toBe("es");
    expect(localizer.locale).toBe("es");
    expect(screen.getByTestId("locale").textContent).toBe("es");
    expect(choice().locale).toBe("es");
    expect(document.documentElement.lang).toBe("es-ES");
  });

  it("still switches when the choice cannot be saved, and logs it", () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { localizer, choice } = renderChoice({ storage: failingStorage });
    act(() => choice().choose("es"));
    expect(localizer.locale).toBe("es");
    expect(log).toHaveBeenCalledWith("The language choice could not be saved.", "storage disabled");
  });

  it("saves to the sign-in account, logs a failure, and does nothing while signed out", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const changeLanguage = vi.fn().mockRejectedValueOnce(new Error("offline")).mockResolvedValue(undefined);
    let account: LanguageAccount | null = { changeLanguage };
    const { choice } = renderChoice({ account: () => account });
    await expect(choice().saveToSignIn("es")).resolves.toBeUndefined();
    expect(log).toHaveBeenCalledWith("The language could not be saved on the sign-in account.", "offline");
    await choice().saveToSignIn("en");
    expect(changeLanguage.mock.calls).toEqual([["es"], ["en"]]);
    account = null;
    await choice().saveToSignIn("es");
    expect(changeLanguage).toHaveBeenCalledTimes(2);
  });

  it("fails outside the provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => render(<ChoiceProbe onChoice={() => undefined} />)).toThrow(
      "useLocaleChoice must be used inside a locale boundary.",
    );
  });

  it("the picker offers each language by its own name and chooses a different one", () => {
    const storage = memoryStorage();
    const { localizer } = renderChoice({ storage: () => storage }, <LanguageSelect />);
    const options = screen.getAllByRole("option") as HTMLOptionElement[];
    expect(options.map((o) => [o.value, o.textContent, o.lang])).toEqual([
      ["en", "English", "en-US"],
      ["es", "Español", "es-ES"],
    ]);
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "es" } });
    expect(localizer.locale).toBe("es");
    expect(storage.items.get(LOCALE_STORAGE_KEY)).toBe("es");
  });

  it("the language sync adopts the account's supported language and ignores others", () => {
    const storage = memoryStorage();
    const localizer = new Localizer(CATALOGS);
    const view = (language: string | null) => (
      <DesktopLocaleProvider localizer={localizer} storage={() => storage}>
        <LanguageSync language={language} />
      </DesktopLocaleProvider>
    );
    const { rerender } = render(view(null));
    expect(localizer.locale).toBe("en");
    rerender(view("fr"));
    expect(localizer.locale).toBe("en");
    rerender(view("es"));
    expect(localizer.locale).toBe("es");
    expect(storage.items.get(LOCALE_STORAGE_KEY)).toBe("es");
  });
});

describe("rich text", () => {
  it("replaces the placeholders that have elements and keeps the rest", () => {
    const parts = richText("Read the {terms} and {privacy}. {other} stays, {terms} again.", {
      terms: <a href="/terms">terms</a>,
      privacy: <em>privacy notice</em>,
    });
    const { container } = render(<p>{parts}</p>);
    expect(container.firstElementChild!.innerHTML).toBe(
      'Read the <a href="/terms">terms</a> and <em>privacy notice</em>. {other} stays, <a href="/terms">terms</a> again.',
    );
  });
});
