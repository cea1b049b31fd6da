/** Texts of the identity area. */
export default {
  "profile.thinking": "Thinking",
} as const;
