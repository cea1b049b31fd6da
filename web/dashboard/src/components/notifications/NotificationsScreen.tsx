import { useState } from "react";
import type { NotificationPreferences } from "@lumaro/client";
import { errorText } from "@lumaro/core";
import { t, type MessageKey } from "@lumaro/localization";
import { SECONDARY_BUTTON_CLASS, StatePlaceholder } from "@lumaro/ui";
import {
  useNotificationDevice,
  useNotificationPreferences,
  useTestNotification,
  useUpdateNotificationPreferences,
} from "../../hooks/notifications";
import type { NotificationDeviceStatus } from "../../lib/notifications/controller";
import { canonicalTimeZone, deviceTimeZone, hourLabel } from "../../lib/notifications/time-zone";
import { SettingGroup, SettingRow, SwitchRow } from "./SettingRow";

type Change = Partial<NotificationPreferences>;

const KINDS: readonly { key: keyof NotificationPreferences; title: MessageKey; description: MessageKey }[] = [
  { key: "reminders", title: "notifications.kind.reminders", description: "notifications.kind.remindersDetail" },
  { key: "approvals", title: "notifications.kind.approvals", description: "notifications.kind.approvalsDetail" },
  { key: "tasks", title: "notifications.kind.tasks", description: "notifications.kind.tasksDetail" },
  { key: "check_ins", title: "notifications.kind.checkIns", description: "notifications.kind.checkInsDetail" },
  { key: "replies", title: "notifications.kind.replies", description: "notifications.kind.repliesDetail" },
];

const HOURS = Array.from({ length: 24 }, (_, hour) => hour);
const SELECT_CLASS = "rounded-lg border border-input bg-background px-2 py-1 text-[13px] disabled:opacity-50";

function deviceDescription(status: NotificationDeviceStatus | undefined): string {
  if (status?.permission === "unsupported") return t("notifications.device.unsupported");
  if (status?.permission === "denied") return t("notifications.device.blocked");
  if (status?.enabled) return t("notifications.device.ready");
  return t("notifications.device.off");
}

function TimeZoneField({ saved, disabled, save }: { saved: string; disabled: boolean; save(zone: string): void }) {
  const [entry, setEntry] = useState(saved);
  const [refused, setRefused] = useState(false);
  const submit = () => {
    const zone = canonicalTimeZone(entry);
    setRefused(zone === null);
    if (zone === null) return;
    setEntry(zone);
    save(zone);
  };
  return (
    <div className="grid gap-1.5 py-3">
      <label htmlFor="notification-time-zone" className="text-[14px] font-medium">
        {t("notifications.quiet.timeZone")}
      </label>
      <div className="flex flex-wrap gap-2">
        <input
          id="notification-time-zone"
          className="min-w-0 flex-1 rounded-lg border border-input bg-background px-2.5 py-1.5 text-[13px]"
          value={entry}
          disabled={disabled}
          onChange={(event) => setEntry(event.currentTarget.value)}
          data-testid="notification-time-zone"
        />
        <button
          type="button"
          className={SECONDARY_BUTTON_CLASS}
          disabled={disabled || entry.trim() === saved}
          onClick={submit}
          data-testid="notification-time-zone-save"
        >
          {t("notifications.quiet.save")}
        </button>
        <button
          type="button"
          className={SECONDARY_BUTTON_CLASS}
          disabled={disabled}
          onClick={() => {
            const zone = deviceTimeZone();
            setEntry(zone);
            setRefused(false);
            save(zone);
          }}
        >
          {t("notifications.quiet.useDevice")}
        </button>
      </div>
      {refused && (
        <p className="m-0 text-[13px] text-destructive" role="alert">
          {t("notifications.quiet.invalidZone")}
        </p>
      )}
      <p className="m-0 text-[13px] text-muted-foreground">{t("notifications.quiet.timeZoneDetail")}</p>
    </div>
  );
}

function HourSelect({
  label,
  value,
  disabled,
  onChange,
  testId,
}: {
  label: string;
  value: number;
  disabled: boolean;
  onChange(hour: number): void;
  testId: string;
}) {
  return (
    <SettingRow
      title={label}
      labelFor={testId}
      control={
        <select
          id={testId}
          className={SELECT_CLASS}
          value={value}
          disabled={disabled}
          onChange={(event) => onChange(Number(event.currentTarget.value))}
          data-testid={testId}
        >
          {HOURS.map((hour) => (
            <option key={hour} value={hour}>
              {hourLabel(hour)}
            </option>
          ))}
        </select>
      }
    />
  );
}

function NotificationsForm({ preferences }: { preferences: NotificationPreferences }) {
  const update = useUpdateNotificationPreferences();
  const device = useNotificationDevice();
  const test = useTestNotification();
  const saving = update.isPending;
  const off = !preferences.enabled;
  const save = (change: Change) => update.mutate(change);
  const status = device.status.data;
  const changing = device.change.isPending;
  const error = update.error ?? device.change.error ?? device.status.error ?? test.error;
  return (
    <>
      <div className="mt-6 grid rounded-panel border border-border bg-card px-4">
        <SwitchRow
          title={t("notifications.master")}
          description={t("notifications.masterDetail")}
          checked={preferences.enabled}
          disabled={saving}
          onChange={(enabled) => save({ enabled })}
          testId="notifications-enabled"
        />
      </div>
      <SettingGroup title={t("notifications.device.group")}>
        <SettingRow
          title={t("notifications.device.title")}
          description={deviceDescription(status)}
          control={
            <button
              type="button"
              className={SECONDARY_BUTTON_CLASS}
              disabled={saving || status === undefined || changing || status.permission === "unsupported"}
              onClick={() => device.change.mutate(!status?.enabled)}
              data-testid="notifications-device"
            >
              {t(
                changing
                  ? "notifications.device.updating"
                  : status?.enabled
                    ? "notifications.device.disable"
                    : "notifications.device.enable",
              )}
            </button>
          }
        />
        <SwitchRow
          title={t("notifications.sound")}
          checked={preferences.sound}
          disabled={saving || off}
          onChange={(sound) => save({ sound })}
          testId="notifications-sound"
        />
        <SwitchRow
          title={t("notifications.preview")}
          description={t("notifications.previewDetail")}
          checked={preferences.preview}
          disabled={saving || off}
          onChange={(preview) => save({ preview })}
          testId="notifications-preview"
        />
        <SettingRow
          title={t("notifications.test")}
          description={test.isSuccess ? t("notifications.testSent") : t("notifications.testDetail")}
          control={
            <button
              type="button"
              className={SECONDARY_BUTTON_CLASS}
              disabled={saving || test.isPending || off || !status?.enabled}
              onClick={() => test.mutate({ sound: preferences.sound, preview: preferences.preview })}
              data-testid="notifications-test"
            >
              {t(test.isPending ? "notifications.testSending" : "notifications.testSend")}
            </button>
          }
        />
      </SettingGroup>
      <SettingGroup title={t("notifications.kind.group")}>
        {KINDS.map(({ key, title, description }) => (
          <SwitchRow
            key={key}
            title={t(title)}
            description={t(description)}
            checked={preferences[key] as boolean}
            disabled={saving || off}
            onChange={(on) => save({ [key]: on })}
            testId={`notifications-kind-${key}`}
          />
        ))}
      </SettingGroup>
      <SettingGroup title={t("notifications.quiet.group")} description={t("notifications.quiet.groupDetail")}>
        <SwitchRow
          title={t("notifications.quiet.title")}
          checked={preferences.quiet_enabled}
          disabled={saving}
          onChange={(quiet_enabled) => save({ quiet_enabled })}
          testId="notifications-quiet"
        />
        {preferences.quiet_enabled && (
          <>
            <HourSelect
              label={t("notifications.quiet.from")}
              value={preferences.quiet_start_hour}
              disabled={saving}
              onChange={(quiet_start_hour) => save({ quiet_start_hour })}
              testId="notifications-quiet-from"
            />
            <HourSelect
              label={t("notifications.quiet.until")}
              value={preferences.quiet_end_hour}
              disabled={saving}
              onChange={(quiet_end_hour) => save({ quiet_end_hour })}
              testId="notifications-quiet-until"
            />
          </>
        )}
        <SwitchRow
          title={t("notifications.quiet.weekends")}
          description={t("notifications.quiet.weekendsDetail")}
          checked={preferences.quiet_weekends}
          disabled={saving}
          onChange={(quiet_weekends) => save({ quiet_weekends })}
          testId="notifications-quiet-weekends"
        />
        <TimeZoneField saved={preferences.timezone} disabled={saving} save={(timezone) => save({ timezone })} />
      </SettingGroup>
      {error && (
        <p className="mt-4 text-[13px] text-destructive" role="alert" data-testid="notifications-error">
          {errorText(error)}
        </p>
      )}
    </>
  );
}

/** The notification settings: what is announced, on this device, and when to keep quiet. */
export function NotificationsScreen() {
  const preferences = useNotificationPreferences();
  let body;
  if (preferences.data) body = <NotificationsForm preferences={preferences.data} />;
  else if (preferences.isError)
    body = (
      <StatePlaceholder
        title={t("notifications.loadFailed")}
        detail={errorText(preferences.error)}
        actionLabel={t("common.tryAgain")}
        onAction={() => void preferences.refetch()}
        alert
        testId="notifications-failed"
      />
    );
  else
    body = (
      <div className="mt-6 grid gap-2" data-testid="notifications-loading">
        {[0, 1, 2, 3].map((row) => (
          <div key={row} className="h-12 animate-pulse rounded-lg bg-muted" />
        ))}
      </div>
    );
  return (
    <div data-testid="screen-notifications">
      <header>
        <h1 className="mt-4 mb-1 text-[22px] font-semibold">{t("notifications.title")}</h1>
        <p className="m-0 text-[14px] text-muted-foreground">{t("notifications.subtitle")}</p>
      </header>
      {body}
    </div>
  );
}
