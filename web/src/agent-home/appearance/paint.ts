import { colorProperties, type Appearance } from "@lumaro/design";

/**
 * Paints elements in an appearance: the CSS colour scheme, the
 * "data-appearance" attribute, the class "dark" when dark, and every colour
 * token as a custom property.
 */
export function paintAppearance(appearance: Appearance, elements: Iterable<HTMLElement>): void {
  const properties = Object.entries(colorProperties(appearance));
  for (const element of elements) {
    element.style.colorScheme = appearance;
    element.dataset.appearance = appearance;
    element.classList.toggle("dark", appearance === "dark");
    for (const [name, value] of properties) element.style.setProperty(name, value);
  }
}
