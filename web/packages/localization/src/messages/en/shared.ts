/** Texts common to all clients: onboarding, account and sign-in, agent states, common buttons. */
export default {
  "common.tryAgain": "Try again",
  "common.cancel": "Cancel",
  "common.close": "Close",

  "status.needsYou": "Needs your OK",
  "status.ready": "Ready",
  "status.paused": "Paused",
  "agent.cardLabel": "{name} · {status}",
  "agent.cardLabelUnread": "{name} · {status} · Unread updates",

  "onboarding.sessionStorage.title": "Couldn't open your saved sign-in",
  "onboarding.sessionStorage.failed":
    "Lumaro couldn't access your saved sign-in in your keyring. Try again, or quit and reopen Lumaro.",
  "onboarding.configuration.title": "Lumaro couldn't start",
  "onboarding.configuration.failed":
    "This app's connection settings couldn't be loaded. Try again. If this keeps happening, install the latest Lumaro update.",
  "onboarding.sessionRestore.title": "Couldn't restore your sign-in",
  "onboarding.sessionRestore.failed": "Your sign-in couldn't be restored. Try again.",
  "onboarding.connecting": "Connecting your account",
  "onboarding.connectFailed": "Couldn't reach your account.",
  "onboarding.deleting.title": "Your agent is being removed",
  "onboarding.deleting.hint": "You can make a new one as soon as that's done.",
  "onboarding.account.browser": "Continue in your browser",
  "onboarding.account.browserHint": "Create your account or sign in there, then come back here.",
  "onboarding.account.browserCode": "Check that your browser shows this code: {code}",
  "onboarding.account.browserOpening": "Opening your browser…",
  "onboarding.account.browserWaiting": "Waiting for your browser…",
  "onboarding.account.browserSigningIn": "Signing in…",
  "onboarding.account.browserAgain": "Open browser again",
  "onboarding.account.editSetup": "Edit your agent",
  "signIn.title": "Welcome back",
  "auth.signUp.title": "Create your account",
  "creator.back": "Back",

  "you.appearance": "Appearance",
  "settings.appearance.theme": "Theme",
  "settings.appearance.light": "Light",
  "settings.appearance.dark": "Dark",
  "settings.appearance.system": "System",
} as const;
