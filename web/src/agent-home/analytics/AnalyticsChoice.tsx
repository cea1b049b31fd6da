/**
 * The analytics consent: a cookie banner shown while no choice is recorded (or when the user asks to
 * see it again, or after a failed save), and a compact settings switch.
 */
import { useId, useState, useSyncExternalStore, type ReactNode } from "react";
import { t as translate, useLocale, type MessageKey } from "@lumaro/localization";
import { OnOffSwitch } from "@lumaro/ui";
import { analytics, type BrowserAnalytics } from "./browserAnalytics";

const PANEL_CLASS = "grid gap-3 rounded-xl border border-border bg-card p-4 text-card-foreground";
const TITLE_CLASS = "m-0 text-[15px] font-semibold";
const ROW_CLASS = "flex items-center justify-between gap-4";
const ROW_TEXT_CLASS = "grid gap-0.5";
const ROW_TITLE_CLASS = "text-[14px] font-medium";
const NOTE_CLASS = "text-[12px] text-muted-foreground";
const ERROR_CLASS = "m-0 rounded-lg bg-card px-3 py-2 text-[13px] text-destructive";
/** A row of buttons; the last one is the primary choice. */
const ACTIONS_CLASS =
  "flex flex-wrap justify-end gap-2 [&>button]:rounded-lg [&>button]:border [&>button]:border-border [&>button]:bg-secondary [&>button]:px-3 [&>button]:py-1.5 [&>button]:text-[13px] [&>button]:text-secondary-foreground [&>button:disabled]:opacity-50 [&>button:last-child]:border-transparent [&>button:last-child]:bg-primary [&>button:last-child]:text-primary-foreground";

/** The message keys of the banner and the switch. */
export type AnalyticsMessageKey = Extract<MessageKey, `web.analytics.${string}`>;

export interface AnalyticsChoiceProps {
  /** The settings form: one switch in a "Privacy" group instead of the banner. */
  readonly compact?: boolean;
  /** Address of the cookie policy; the banner links to it when given. */
  readonly policyUrl?: string;
  /** Text lookup by message key; defaults to the application's catalogues in the current locale. */
  readonly t?: (key: AnalyticsMessageKey) => string;
  readonly client?: BrowserAnalytics;
}

/** Runs one save at a time and keeps its failure message for the alert. */
function useSave(client: BrowserAnalytics, failure: string) {
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const save = async (enabled: boolean): Promise<boolean> => {
    setSaving(true);
    setError(null);
    try {
      await client.setConsent(enabled);
      return true;
    } catch {
      setError(failure);
      return false;
    } finally {
      setSaving(false);
    }
  };
  return { saving, error, save };
}

function CompactChoice({
  client,
  t,
  consent,
}: {
  client: BrowserAnalytics;
  t: (key: AnalyticsMessageKey) => string;
  consent: boolean | undefined;
}) {
  const { saving, error, save } = useSave(client, t("web.analytics.banner.saveFailed"));
  const titleId = useId();
  const descriptionId = useId();
  const groupId = useId();
  return (
    <section className={PANEL_CLASS} aria-labelledby={groupId}>
      <h2 id={groupId} className={TITLE_CLASS}>
        {t("web.analytics.privacy")}
      </h2>
      <div className={ROW_CLASS}>
        <div className={ROW_TEXT_CLASS}>
          <span id={titleId} className={ROW_TITLE_CLASS}>
            {t("web.analytics.usage.title")}
          </span>
          <span id={descriptionId} className={NOTE_CLASS}>
            {t("web.analytics.usage.description")}
          </span>
        </div>
        <OnOffSwitch
          checked={consent === true}
          disabled={saving}
          aria-labelledby={titleId}
          aria-describedby={descriptionId}
          onChange={(checked) => void save(checked)}
        />
      </div>
      {error !== null && (
        <p role="alert" className={ERROR_CLASS}>
          {error}
        </p>
      )}
    </section>
  );
}

function Banner({
  client,
  t,
  consent,
  choosing,
  policyUrl,
}: {
  client: BrowserAnalytics;
  t: (key: AnalyticsMessageKey) => string;
  consent: boolean | undefined;
  choosing: boolean;
  policyUrl: string | undefined;
}) {
  const { saving, error, save } = useSave(client, t("web.analytics.banner.saveFailed"));
  const [customizing, setCustomizing] = useState(false);
  const [analyticsOn, setAnalyticsOn] = useState(consent === true);
  const titleId = useId();
  const analyticsTitleId = useId();
  const analyticsDescriptionId = useId();

  if (consent !== undefined && !choosing && error === null && !saving) return null;

  const finish = async (enabled: boolean) => {
    if (await save(enabled)) setCustomizing(false);
  };

  let content: ReactNode;
  if (customizing) {
    content = (
      <>
        <div className={ROW_CLASS}>
          <div className={ROW_TEXT_CLASS}>
            <span className={ROW_TITLE_CLASS}>{t("web.analytics.essential.title")}</span>
            <span className={NOTE_CLASS}>{t("web.analytics.essential.description")}</span>
          </div>
          <span className={NOTE_CLASS}>{t("web.analytics.essential.alwaysOn")}</span>
        </div>
        <div className={ROW_CLASS}>
          <div className={ROW_TEXT_CLASS}>
            <span id={analyticsTitleId} className={ROW_TITLE_CLASS}>
              {t("web.analytics.optional.title")}
            </span>
            <span id={analyticsDescriptionId} className={NOTE_CLASS}>
              {t("web.analytics.optional.description")}
            </span>
          </div>
          <OnOffSwitch
            checked={analyticsOn}
            disabled={saving}
            aria-label={t("web.analytics.optional.switch")}
            aria-describedby={analyticsDescriptionId}
            onChange={setAnalyticsOn}
          />
        </div>
        <div className={ACTIONS_CLASS}>
          <button type="button" disabled={saving} onClick={() => setCustomizing(false)}>
            {t("web.analytics.banner.back")}
          </button>
          <button type="button" disabled={saving} onClick={() => void finish(analyticsOn)}>
            {t("web.analytics.banner.save")}
          </button>
        </div>
      </>
    );
  } else {
    content = (
      <div className={ACTIONS_CLASS}>
        <button
          type="button"
          disabled={saving}
          onClick={() => {
            setAnalyticsOn(consent === true);
            setCustomizing(true);
          }}
        >
          {t("web.analytics.banner.customize")}
        </button>
        <button type="button" disabled={saving} onClick={() => void finish(false)}>
          {t("web.analytics.banner.rejectAll")}
        </button>
        <button type="button" disabled={saving} onClick={() => void finish(true)}>
          {t("web.analytics.banner.acceptAll")}
        </button>
      </div>
    );
  }

  return (
    // A tool surface gives way to the notice (data-overlay), which sits over the side panel's corner.
    <div className="fixed right-4 bottom-4 z-50 grid w-[min(420px,calc(100vw-32px))] gap-2" data-overlay="">
      <section
        className={`${PANEL_CLASS} shadow-[0_8px_28px_rgb(0_0_0/0.16)]`}
        aria-label={t("web.analytics.banner.label")}
      >
        <h2 id={titleId} className={TITLE_CLASS}>
          {t("web.analytics.banner.title")}
        </h2>
        <p className="m-0 text-[13px] leading-[1.45] text-muted-foreground [&_a]:text-inherit [&_a]:underline">
          {t("web.analytics.banner.body")}
          {policyUrl !== undefined && (
            <>
              {" "}
              <a href={policyUrl} target="_blank" rel="noreferrer">
                {t("web.analytics.banner.policy")}
              </a>
            </>
          )}
        </p>
        {content}
      </section>
      {error !== null && (
        <p role="alert" className={ERROR_CLASS}>
          {error}
        </p>
      )}
    </div>
  );
}

/** The consent banner, or with `compact` the settings switch; nothing while the consent is being read. */
export function AnalyticsChoice({
  compact = false,
  policyUrl,
  t = translate,
  client = analytics,
}: AnalyticsChoiceProps) {
  // Re-renders with the texts of a newly chosen locale.
  useLocale();
  const consent = useSyncExternalStore(client.subscribe, client.getSnapshot);
  const choosing = useSyncExternalStore(client.subscribe, client.getChoosing);
  if (consent === null) return null;
  if (compact) return <CompactChoice client={client} t={t} consent={consent} />;
  return <Banner client={client} t={t} consent={consent} choosing={choosing} policyUrl={policyUrl} />;
}
