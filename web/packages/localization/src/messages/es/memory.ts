/** Texts of the memory area. */
export default {} as const;
