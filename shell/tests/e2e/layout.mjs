// Run in the page by WebDriver: the elements matching the selector whose box
// reaches past their parent's, as a `w-full` box with padding does when its
// width counts only its content. Each is reported with how far it sticks out.
export const OVERFLOWING = `
const found = [];
for (const element of document.querySelectorAll(arguments[0])) {
  const box = element.getBoundingClientRect();
  const outer = element.parentElement.getBoundingClientRect();
  const past = Math.max(box.right - outer.right, outer.left - box.left);
  if (box.width > 0 && past > 0.5) found.push({ element: element.outerHTML.slice(0, 80), past });
}
return found;
`;
