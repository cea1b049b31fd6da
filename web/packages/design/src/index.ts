export {
  COLOR_TOKENS,
  COLOR_TOKEN_NAMES,
  RADIUS,
  colorProperties,
  type Appearance,
  type ColorToken,
} from "./colorTokens";
