/** Expiry and waited times of approvals, in whole units rounded down. */
import type { Approval } from "@lumaro/client";
import { t } from "@lumaro/localization";

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/** How often expiry and waited times are read again. */
export const APPROVAL_CLOCK_MS = 30_000;

export function shortSpan(ms: number): string {
  if (ms < MINUTE) return t("chat.approval.span.underMinute");
  if (ms < HOUR) return t("chat.approval.span.minutes", { count: Math.floor(ms / MINUTE) });
  if (ms < DAY) return t("chat.approval.span.hours", { count: Math.floor(ms / HOUR) });
  return t("chat.approval.span.days", { count: Math.floor(ms / DAY) });
}

export function isExpired(approval: Pick<Approval, "status" | "expires_at">, now: number): boolean {
  return approval.status === "expired" || Date.parse(approval.expires_at) <= now;
}

/** "Expires in {span}", or "Expired". */
export function expiryText(approval: Pick<Approval, "status" | "expires_at">, now: number): string {
  if (isExpired(approval, now)) return t("tool.approval.expired");
  return t("chat.approval.expiresIn", { span: shortSpan(Date.parse(approval.expires_at) - now) });
}

/** How long an approval has waited: "just now" under a minute, else the short span. */
export function waitedText(createdAt: string, now: number): string {
  const waited = Math.max(0, now - Date.parse(createdAt));
  return waited < MINUTE ? t("time.justNow") : shortSpan(waited);
}
