// Signs a user with a running agent in to the app, the way a person does, on
// the local platform that is already running, and keeps the desktop's keyring
// (where the app stored the session) in the folder given: the signed-in
// start-up runs each start from a copy of it.
//
//   node stored-session.mjs EMAIL FOLDER
import { cpSync } from "node:fs";
import { join } from "node:path";
import { startApp, startDesktop } from "../../shell/tests/e2e/harness.mjs";
import { signInWithAgent } from "../../shell/tests/e2e/sign-in.mjs";

const [email, folder] = process.argv.slice(2);
if (!email || !folder) throw new Error("usage: stored-session.mjs EMAIL FOLDER");

const desktop = await startDesktop({ keyring: true });
try {
  const app = await startApp(desktop);
  try {
    await signInWithAgent(desktop, app.driver, email);
  } finally {
    await app.stop();
  }
  cpSync(join(desktop.env.XDG_DATA_HOME, "keyrings"), folder, { recursive: true });
} finally {
  desktop.stop();
}
