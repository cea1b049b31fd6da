/** Texts of the identity area. */
export default {
  "profile.thinking": "Razonamiento",
} as const;
