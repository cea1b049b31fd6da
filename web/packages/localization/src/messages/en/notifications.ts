/** Texts of the notifications area. */
export default {} as const;
