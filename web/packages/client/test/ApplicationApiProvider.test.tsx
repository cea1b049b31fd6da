import { render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { ApplicationApiProvider, createApplicationApi, useApplicationApi, type ApplicationApi } from "../src/index";

function Probe({ onApi }: { onApi: (api: ApplicationApi) => void }) {
  onApi(useApplicationApi());
  return <span>ready</span>;
}

describe("ApplicationApiProvider", () => {
  it("hands the provided API to the screens below it", () => {
    const api = createApplicationApi(async () => new Response("{}"));
    let received: ApplicationApi | undefined;
    render(
      <ApplicationApiProvider api={api}>
        <Probe onApi={(value) => (received = value)} />
      </ApplicationApiProvider>,
    );
    expect(screen.getByText("ready")).toBeTruthy();
    expect(received).toBe(api);
  });

  it("fails outside a provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => render(<Probe onApi={() => undefined} />)).toThrow(
      "useApplicationApi must be used inside ApplicationApiProvider",
    );
    vi.restoreAllMocks();
  });
});
