/** Texts of the ideas area. */
export default {} as const;
