/** Texts of the identity area. */
export default {} as const;
