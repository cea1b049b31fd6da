/** Texts of the access area. */
export default {} as const;
