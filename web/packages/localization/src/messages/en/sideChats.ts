/** Texts of the sideChats area. */
export default {} as const;
