/**
 * Texts of the checks made by the client layers, by catalogue key with their
 * English wording. A screen may show the `key` through its own catalogue.
 */
export const CLIENT_MESSAGES = {
  "web.api.requestFailed": "Request failed",
  "web.api.conversationPageInvalid": "The conversation list returned an invalid page.",
  "web.api.conversationPageStalled": "The conversation list did not advance.",
  "web.api.acknowledgementInvalid": "The message acknowledgement has an invalid identity.",
  "web.api.acknowledgementMismatch": "The message acknowledgement belongs to another request.",
  "web.api.uploadWithoutIdentity": "The uploaded file came back without an identity.",
  "web.api.settingsRevisionMissing": "The settings revision is missing.",
} as const;

export type ClientMessageKey = keyof typeof CLIENT_MESSAGES;

/** A failed consistency check of an answer, named by its catalogue key. */
export class ApplicationApiError extends Error {
  readonly key: ClientMessageKey;

  constructor(key: ClientMessageKey) {
    super(CLIENT_MESSAGES[key]);
    this.name = "ApplicationApiError";
    this.key = key;
  }
}
