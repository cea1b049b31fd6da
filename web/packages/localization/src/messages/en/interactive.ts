/** Texts of interactive tools and answers. */
export default {
  "viewer.interactive.tooLarge": "This interactive answer exceeds the supported size.",
  "viewer.interactive.numberBetween": "Enter a number from {min} to {max}.",
  "viewer.interactive.numberAtLeast": "Enter a number of at least {min}.",
  "viewer.interactive.numberUpTo": "Enter a number up to {max}.",
  "viewer.interactive.number": "Enter a number.",
  "viewer.interactive.value": "Value",
  "viewer.interactive.calculationFailed":
    "This result can’t be calculated with these values. Try adjusting the inputs.",
  "tool.state.unavailable": "The app is unavailable.",
  "tool.state.sourceConflict": "Open the current app version to edit its saved data.",
  "tool.state.invalid": "The app sent an invalid save request.",
  "tool.state.reload": "Reload the saved version before making more changes.",
  "tool.state.conflict": "This app was changed on another device. Reload the saved version before making more changes.",
  "tool.state.saveFailed": "Your changes couldn’t be saved. Keep this app open and try again.",
} as const;
