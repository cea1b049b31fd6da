/** Texts of the conversation and the agent's screens. */
export default {
  "composer.placeholder": "Message {name}",
  "chat.composer.tooManyFiles":
    "{count, plural, one {You can attach up to # file to a message.} other {You can attach up to # files to a message.}}",

  "home.loadFailedTitle": "Your conversation didn't load",
  "home.loadFailedDetail": "Check your connection and try again.",

  "sidePanel.leaveTitle": "Leave this app?",
  "sidePanel.leaveSaving": "Your changes are still saving. Keep this app open until they finish.",
  "sidePanel.leaveUnsaved": "Your changes haven’t been saved. Leaving discards them.",
  "sidePanel.leaveSaved": "Your changes are saved. You can leave this app.",
  "sidePanel.keepOpen": "Keep open",
  "sidePanel.leave": "Leave",
  "sidePanel.resize": "Resize the panel",

  "search.title": "Search",
  "search.jumpTo": "Jump to",
  "search.destination.ideas": "Ideas",
  "search.destination.goals": "Goals",
  "search.destination.scheduled": "Scheduled",
  "search.destination.library": "Library",
  "search.destination.settings": "Settings",

  "sideChats.new": "New side chat",
  "sideChats.createFailed": "A new chat couldn't start. Try again in a moment.",

  "profile.yourAgent": "Your agent",
  "profile.pause": "Pause",
  "profile.pauseConfirm": "Pause {name}?",
  "profile.pauseConfirmDetail":
    "Scheduled tasks, app triggers and check-ins stop until you resume. You can still chat.",
  "profile.resumed": "{name} is back.",
  "profile.resumedSkipped":
    "{count, plural, one {{name} is back. # scheduled task was skipped while paused.} other {{name} is back. # scheduled tasks were skipped while paused.}}",
  "profile.seeActivity": "See activity",
  "profile.resumeFailed": "Couldn't resume {name}. Try again.",
} as const;
