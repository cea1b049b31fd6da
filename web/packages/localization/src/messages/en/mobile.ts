/** Texts of the platform's mobile client ("mobile." keys); no desktop screen uses them. */
export default {} as const;
