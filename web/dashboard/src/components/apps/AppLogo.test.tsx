import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { AppLogo } from "./AppLogo";

afterEach(cleanup);

describe("an app's logo", () => {
  it.each([
    {
      name: "the app's own logo",
      logo: "data:image/svg+xml;base64,PHN2Zy8+",
      src: "data:image/svg+xml;base64,PHN2Zy8+",
    },
    { name: "the logo service without one", logo: null, src: "https://logos.composio.dev/google%20drive" },
    { name: "the logo service for a blank one", logo: "  ", src: "https://logos.composio.dev/google%20drive" },
  ])("shows $name", ({ logo, src }) => {
    render(<AppLogo app={{ slug: "google drive", logo }} />);
    expect(screen.getByTestId("app-logo").getAttribute("src")).toBe(src);
  });

  it("turns into an icon when the image fails, and tries again when the app's logo changes", () => {
    const view = render(<AppLogo app={{ slug: "gmail", logo: "https://broken.example/gmail.png" }} />);
    fireEvent.error(screen.getByTestId("app-logo"));
    expect(screen.queryByTestId("app-logo")).toBeNull();
    expect(screen.getByTestId("app-logo-fallback")).toBeTruthy();
    view.rerender(<AppLogo app={{ slug: "gmail", logo: "https://logos.example/gmail.png" }} />);
    expect(screen.getByTestId("app-logo").getAttribute("src")).toBe("https://logos.example/gmail.png");
  });
});
