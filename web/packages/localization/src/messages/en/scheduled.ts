/** Texts of the scheduled area. */
export default {} as const;
