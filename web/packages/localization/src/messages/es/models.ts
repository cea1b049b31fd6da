/** Texts of the models area. */
export default {} as const;
