// `--env NAME=VALUE` settings of the benchmarks that start the app: checked
// once, then set for the app and, through it, its engine processes.

/** The settings as [name, value] pairs, or exits with a usage message when one is not NAME=VALUE. */
export function parseEnvSettings(settings) {
  const bad = settings.find((setting) => !/^[A-Za-z_][A-Za-z0-9_]*=/.test(setting));
  if (bad !== undefined) {
    console.error(`--env takes NAME=VALUE, not ${bad}`);
    process.exit(2);
  }
  return settings.map((setting) => {
    const at = setting.indexOf("=");
    return [setting.slice(0, at), setting.slice(at + 1)];
  });
}

/** Puts the settings into a desktop's environment, which the app started on it inherits. */
export function applyEnvSettings(desktop, settings) {
  for (const [name, value] of settings) desktop.env[name] = value;
}
