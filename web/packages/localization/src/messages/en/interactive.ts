/** Texts of interactive answers. */
export default {
  "viewer.interactive.tooLarge": "This interactive answer exceeds the supported size.",
  "viewer.interactive.numberBetween": "Enter a number from {min} to {max}.",
  "viewer.interactive.numberAtLeast": "Enter a number of at least {min}.",
  "viewer.interactive.numberUpTo": "Enter a number up to {max}.",
  "viewer.interactive.number": "Enter a number.",
  "viewer.interactive.value": "Value",
  "viewer.interactive.calculationFailed":
    "This result can’t be calculated with these values. Try adjusting the inputs.",
} as const;
