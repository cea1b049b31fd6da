import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DesktopAuthExchange } from "@lumaro/client";
import { analytics } from "../analytics";
import DesktopAccountStep, { type AccountStepSetup, type SignInShell } from "./DesktopAccountStep";

const REQUEST_ID = "q".repeat(43);
const AUTHORIZE_URL = `https://dashboard.example/desktop/sign-in?request=${REQUEST_ID}`;

/** A platform whose exchange answers are handed out one by one by the test. */
function setting() {
  const answers: Array<(answer: DesktopAuthExchange) => void> = [];
  const log: string[] = [];
  let verified!: () => void;
  const client = {
    getClientConfiguration: async () => ({ dashboard_url: "https://dashboard.example/" }),
    createDesktopAuthRequest: vi.fn(async () => ({
      request_id: REQUEST_ID,
      authorize_url: AUTHORIZE_URL,
      expires_at: new Date(Date.now() + 600_000).toISOString(),
      verification_code: "MAPLE-7",
    })),
    exchangeDesktopAuthRequest: (_id: string, _verifier: string, options?: { signal?: AbortSignal }) =>
      new Promise<DesktopAuthExchange>((resolve, reject) => {
        answers.push(resolve);
        options?.signal?.addEventListener("abort", () => {
          const index = answers.indexOf(resolve);
          if (index >= 0) answers.splice(index, 1);
          reject(new DOMException("aborted", "AbortError"));
        });
      }),
  };
  const auth = {
    verifyOneTimeToken: () => new Promise<void>((resolve) => (verified = resolve)),
  };
  const shell: SignInShell = {
    bind: async () => void log.push("bind"),
    clear: async () => void log.push("clear"),
    listen: async () => () => undefined,
  };
  const openExternal = vi.fn(async (url: string) => void log.push(`open ${url}`));
  return {
    client,
    auth,
    shell,
    openExternal,
    log,
    answer: (value: DesktopAuthExchange) => act(async () => answers.shift()!(value)),
    polls: () => answers.length,
    verify: () => act(async () => verified()),
  };
}

const mainButton = () =>
  screen.getByRole("button", {
    name: /^(Continue in your browser|Opening your browser…|Waiting for your browser…|Signing in…)$/,
  });
const capture = vi.fn();

beforeEach(() => {
  capture.mockClear();
  vi.spyOn(analytics, "capture").mockImplementation(capture);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function renderStep(
  s: ReturnType<typeof setting>,
  props: { mode?: "signIn" | "signUp"; onBack?: () => void; setup?: AccountStepSetup } = {},
) {
  return render(
    <DesktopAccountStep
      mode={props.mode ?? "signIn"}
      client={s.client}
      auth={s.auth}
      shell={s.shell}
      openExternal={s.openExternal}
      onBack={props.onBack}
      setup={props.setup}
    />,
  );
}

async function waitingStep(s: ReturnType<typeof setting>, props: Parameters<typeof renderStep>[1] = {}) {
  const view = renderStep(s, props);
  fireEvent.click(mainButton());
  await waitFor(() => expect(s.polls()).toBe(1));
  return view;
}

describe("the account step", () => {
  it.each([
    ["signIn", "Welcome back", "sign_in"],
    ["signUp", "Create your account", "sign_up"],
  ] as const)("in %s mode is titled %s and reported as viewed", (mode, title, action) => {
    renderStep(setting(), { mode });
    expect(screen.getByRole("heading", { name: title })).toBeTruthy();
    expect(screen.getByText("Create your account or sign in there, then come back here.")).toBeTruthy();
    expect(capture).toHaveBeenCalledWith("account_step_viewed", { auth_action: action });
  });

  it("walks the button through the phases, shows the code, and signs in", async () => {
    const s = setting();
    renderStep(s);
    expect(mainButton().textContent).toBe("Continue in your browser");
    fireEvent.click(mainButton());
    fireEvent.click(mainButton());
    expect(mainButton().textContent).toBe("Opening your browser…");
    expect((mainButton() as HTMLButtonElement).disabled).toBe(true);

    await waitFor(() => expect(mainButton().textContent).toBe("Waiting for your browser…"));
    expect(screen.getByText("Check that your browser shows this code: MAPLE-7")).toBeTruthy();
    expect((mainButton() as HTMLButtonElement).disabled).toBe(true);
    expect(s.client.createDesktopAuthRequest).toHaveBeenCalledTimes(1);
    expect(s.log).toEqual(["bind", `open ${AUTHORIZE_URL}`]);

    fireEvent.click(screen.getByRole("button", { name: "Open browser again" }));
    await waitFor(() => expect(s.openExternal).toHaveBeenCalledTimes(2));

    await waitFor(() => expect(s.polls()).toBe(1));
    await s.answer({ status: "approved", token_hash: "hash" });
    expect(mainButton().textContent).toBe("Signing in…");
    expect(screen.queryByText(/MAPLE-7/)).toBeNull();
    expect(screen.queryByRole("button", { name: "Open browser again" })).toBeNull();
    await s.verify();
    await waitFor(() => expect(s.log.at(-1)).toBe("clear"));
  });

  it("shows an error, reports it with its phase, and can start again", async () => {
    const s = setting();
    await waitingStep(s);
    await s.answer({ status: "denied" });
    expect(screen.getByRole("alert").textContent).toBe("Sign-in was declined in your browser.");
    expect(capture).toHaveBeenCalledWith("account_submission_failed", {
      auth_action: "sign_in",
      reason: "browser_error",
    });
    expect(mainButton().textContent).toBe("Continue in your browser");
    fireEvent.click(mainButton());
    await waitFor(() => expect(s.polls()).toBe(1));
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("a browser that does not open is reported while waiting goes on", async () => {
    const s = setting();
    s.openExternal.mockRejectedValueOnce("no handler");
    await waitingStep(s);
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("Unable to open your browser."));
    expect(mainButton().textContent).toBe("Waiting for your browser…");
    expect(capture).toHaveBeenCalledWith("account_submission_failed", {
      auth_action: "sign_in",
      reason: "browser_waiting",
    });
  });

  it("back cancels the attempt, withdraws its registration and leaves; it is disabled while signing in", async () => {
    const s = setting();
    const onBack = vi.fn();
    await waitingStep(s, { onBack });
    fireEvent.click(screen.getByRole("button", { name: "Back" }));
    expect(onBack).toHaveBeenCalledTimes(1);
    expect(mainButton().textContent).toBe("Continue in your browser");
    await waitFor(() => expect(s.log.at(-1)).toBe("clear"));

    fireEvent.click(mainButton());
    await waitFor(() => expect(s.polls()).toBe(1));
    await s.answer({ status: "approved", token_hash: "hash" });
    expect((screen.getByRole("button", { name: "Back" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("going away withdraws the registration of a waiting attempt", async () => {
    const s = setting();
    const view = await waitingStep(s);
    view.unmount();
    await waitFor(() => expect(s.log.at(-1)).toBe("clear"));
  });

  it("offers to edit the agent set-up only while nothing runs and the set-up is not started", async () => {
    const s = setting();
    const edit = { summary: <p>Nova, warm and curious</p>, started: false, onEdit: vi.fn() };
    const view = renderStep(s, { setup: edit });
    expect(screen.getByText("Nova, warm and curious")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Edit your agent" }));
    expect(edit.onEdit).toHaveBeenCalledTimes(1);

    fireEvent.click(mainButton());
    expect(screen.queryByRole("button", { name: "Edit your agent" })).toBeNull();
    view.unmount();

    renderStep(setting(), { setup: { ...edit, started: true } });
    expect(screen.getByText("Nova, warm and curious")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Edit your agent" })).toBeNull();
  });
});
