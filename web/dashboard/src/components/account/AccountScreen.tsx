import { t } from "@lumaro/localization";
import { useApplicationRuntime, type Theme } from "../../application/runtime";
import { DeleteAccountControl, DevicesRow, SignOutRow } from "./ConfirmRows";
import { EmailRow } from "./EmailRow";
import { LanguageRow } from "./LanguageRow";
import { PasswordRow } from "./PasswordRow";
import { SettingsGroup, SettingsRow } from "./SettingsRow";

const THEMES = [
  ["system", "settings.appearance.system"],
  ["light", "settings.appearance.light"],
  ["dark", "settings.appearance.dark"],
] as const;

const SELECT_CLASS = "rounded-lg border border-border bg-transparent px-2 py-1 text-[13px]";

function AppearanceRow() {
  const appearance = useApplicationRuntime().appearance;
  return (
    <SettingsRow title={t("you.appearance")}>
      <select
        aria-label={t("settings.appearance.theme")}
        className={SELECT_CLASS}
        value={appearance.theme}
        onChange={(event) => void appearance.setTheme(event.target.value as Theme).catch(() => undefined)}
      >
        {THEMES.map(([theme, label]) => (
          <option key={theme} value={theme}>
            {t(label)}
          </option>
        ))}
      </select>
    </SettingsRow>
  );
}

/** The Account page: how the user signs in, how Lumaro looks, the analytics choice, signing out and deleting the account. */
export function AccountScreen() {
  const { ConsentSwitch } = useApplicationRuntime().analytics;
  return (
    <div className="mx-auto grid w-full max-w-[640px] content-start gap-4 p-6" data-testid="screen-account">
      <header>
        <h1 className="m-0 text-[20px] font-semibold">{t("you.account")}</h1>
        <p className="m-0 mt-1 text-[13px] text-muted-foreground">{t("you.accountDescription")}</p>
      </header>
      <SettingsGroup label={t("you.accountAppearance")}>
        <EmailRow />
        <PasswordRow />
        <DevicesRow />
        <AppearanceRow />
        <LanguageRow />
      </SettingsGroup>
      {ConsentSwitch && <ConsentSwitch />}
      <SettingsGroup>
        <SignOutRow />
        <DeleteAccountControl />
      </SettingsGroup>
    </div>
  );
}
