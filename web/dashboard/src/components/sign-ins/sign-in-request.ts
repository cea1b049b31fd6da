/** The request bodies of the sign-in form: what a new sign-in sends, and the members an edit changes. */
import type { SavedSignIn, SaveSignInInput, UpdateSignInInput } from "@lumaro/client";

export interface SignInFields {
  readonly site: string;
  readonly username: string;
  /** As typed: a password is never trimmed. */
  readonly password: string;
  readonly code: string;
  readonly removeCode: boolean;
}

/** The new sign-in, or null when the site, the username or the password is missing. */
export function newSignIn(fields: SignInFields): SaveSignInInput | null {
  const site = fields.site.trim();
  const username = fields.username.trim();
  if (site === "" || username === "" || fields.password === "") return null;
  const code = fields.code.trim();
  return { site, username, password: fields.password, ...(code === "" ? {} : { code_seed: code }) };
}

/** Only the members that change; empty when nothing does. A username left blank keeps the saved one. */
export function signInChange(saved: SavedSignIn, fields: SignInFields): UpdateSignInInput {
  const username = fields.username.trim();
  const code = fields.code.trim();
  return {
    ...(username !== "" && username !== saved.username ? { username } : {}),
    ...(fields.password === "" ? {} : { password: fields.password }),
    ...(code === "" ? {} : { code_seed: code }),
    ...(code === "" && fields.removeCode && saved.has_code ? { remove_code: true } : {}),
  };
}
