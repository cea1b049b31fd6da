import { afterEach, describe, expect, it } from "vitest";
import { AuthSessionError } from "@lumaro/auth";
import { ApplicationApiError } from "@lumaro/client";
import { localization } from "@lumaro/localization";
import { errorText } from "./error-text";

afterEach(() => localization.setLocale("en"));

describe("the text of a failure", () => {
  it.each([
    [
      "a session failure",
      new AuthSessionError("client.auth.session.signInRequired"),
      "Inicia sesión para conectarte con tu agente.",
    ],
    [
      "a failed answer check",
      new ApplicationApiError("web.api.settingsRevisionMissing"),
      "Falta la revisión de los ajustes.",
    ],
    [
      "a keyed failure of the desktop",
      Object.assign(new Error("This link cannot be opened."), { key: "desktop.link.unsupported" }),
      "Este enlace no se puede abrir.",
    ],
    ["an error whose key is not in the catalogue", Object.assign(new Error("Disk full"), { key: "nope" }), "Disk full"],
    ["a plain rejection", "shell said no", "shell said no"],
  ])("reads %s in the interface language", (_case, error, text) => {
    localization.setLocale("es");
    expect(errorText(error)).toBe(text);
  });
});
