/** Texts of the goals area. */
export default {} as const;
