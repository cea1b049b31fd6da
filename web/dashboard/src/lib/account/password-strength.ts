/** How strong a new password is, as the password dialog words it. */
import { t } from "@lumaro/localization";

export const MIN_LENGTH = 8;

export type Strength = "short" | "weak" | "fair" | "strong";

const KINDS = [/[a-z]/, /[A-Z]/, /[0-9]/, /[^a-zA-Z0-9]/];

export function passwordStrength(password: string): Strength {
  if (password.length < MIN_LENGTH) return "short";
  const kinds = KINDS.filter((kind) => kind.test(password)).length;
  if (password.length >= 14 && kinds >= 3) return "strong";
  if (password.length >= 10 && kinds >= 2) return "fair";
  return "weak";
}

export interface StrengthHint {
  readonly strength: Strength;
  readonly text: string;
  readonly tone: "muted" | "normal" | "destructive";
}

export function strengthHint(password: string): StrengthHint {
  const strength = passwordStrength(password);
  switch (strength) {
    case "short":
      return { strength, text: t("web.account.password.short", { count: MIN_LENGTH }), tone: "muted" };
    case "strong":
      return { strength, text: t("web.account.password.strong"), tone: "normal" };
    case "fair":
      return { strength, text: t("web.account.password.fair"), tone: "muted" };
    case "weak":
      return { strength, text: t("web.account.password.weak"), tone: "destructive" };
  }
}
