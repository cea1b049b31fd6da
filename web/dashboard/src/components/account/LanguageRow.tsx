import { useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { LanguageSelect, t, useLocaleChoice, type Locale } from "@lumaro/localization";
import { useAgentConfigWriter } from "../../hooks/platform";
import type { AgentConfig } from "../../lib/config/agent-config";
import { queryKeys } from "../../lib/query-keys";
import { SettingsRow } from "./SettingsRow";

const SELECT_CLASS =
  "flex items-center gap-2 text-[13px] [&>span]:sr-only [&_select]:rounded-lg [&_select]:border [&_select]:border-border [&_select]:bg-transparent [&_select]:px-2 [&_select]:py-1";

function withLanguage<T extends { user: { language?: string | null } }>(config: T, locale: Locale): T {
  return { ...config, user: { ...config.user, language: locale } };
}

/**
 * The language row: the choice applies on this device and is saved to the sign-in account and to the
 * agent's configuration, whose language the workspace adopts on every device.
 */
export function LanguageRow() {
  const queryClient = useQueryClient();
  const writer = useAgentConfigWriter();
  const { saveToSignIn } = useLocaleChoice();
  const [failed, setFailed] = useState(false);

  const adopt = (locale: Locale) => {
    setFailed(false);
    // The cached configuration names the new language at once, or the workspace would switch back to the old one.
    queryClient.setQueryData<AgentConfig>(queryKeys.agentConfig, (config) => config && withLanguage(config, locale));
    void saveToSignIn(locale);
    writer.mutate((config) => withLanguage(config, locale), {
      onError: () => {
        setFailed(true);
        void queryClient.invalidateQueries({ queryKey: queryKeys.agentConfig });
      },
    });
  };

  return (
    <SettingsRow
      title={t("web.language.title")}
      description={
        failed ? (
          <span role="alert" className="text-destructive">
            {t("web.language.saveFailed")}
          </span>
        ) : (
          t("web.language.description")
        )
      }
    >
      <LanguageSelect className={SELECT_CLASS} onChoose={adopt} />
    </SettingsRow>
  );
}
