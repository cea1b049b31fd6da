/** Texts of the files area. */
export default {} as const;
