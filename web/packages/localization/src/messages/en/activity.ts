/** Texts of the activity area. */
export default {} as const;
