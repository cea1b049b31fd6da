/** Texts of the search area. */
export default {} as const;
