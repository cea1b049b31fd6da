// Lint rules of the web UI, the local platform and the end-to-end tests, and
// the import boundaries between the web UI's layers (docs/architecture.md,
// "Web layers"). scripts/check runs it; scripts/format fixes what it can.
import js from "@eslint/js";
import jsxA11y from "eslint-plugin-jsx-a11y";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

const TYPESCRIPT = ["**/*.{ts,tsx}"];
const SCRIPTS = ["**/*.{js,mjs}"];

/** An import refused by a boundary: `regex` is matched against the imported path as written. */
const refuse = (regex, message) => ({ regex, message });
/** Later blocks replace the rule's options of earlier ones, so each block lists every pattern of its files. */
const refuseImports = (...patterns) => ({ "no-restricted-imports": ["error", { patterns }] });

const WORKSPACE_OR_DESKTOP_ENTRY = refuse(
  "(^|/)(dashboard|agent-home)(/|$)",
  "Shared packages never import the workspace (web/dashboard) or the desktop entry (web/src).",
);
const DESKTOP_ENTRY = refuse(
  "(^|/)agent-home(/|$)",
  "The workspace never imports the desktop entry (web/src/agent-home).",
);
const FEATURE_INTERNALS = refuse(
  "^\\.\\./[^./][^/]*/[^/]+/",
  "A feature uses another feature's top-level modules only, never the files in its subfolders.",
);
const PLAIN_ENGINE =
  "The conversation engine (dashboard/src/lib/chat) is plain TypeScript: no React, no screens, no hooks.";
const REACT_OR_SCREENS = refuse(
  "(^|[/@-])react([/-]|$)|^@lumaro/ui$|(^|/)(application|components|hooks)(/|$)",
  PLAIN_ENGINE,
);

// Tests of the engine may drive it through the AI SDK's chat class, which lives in its React binding.
const REACT_OR_SCREENS_BUT_CHAT_CLASS = refuse(
  "^(?!@ai-sdk/react$)(.*(^|[/@-])react([/-]|$)|^@lumaro/ui$|(^|/)(application|components|hooks)(/|$))",
  PLAIN_ENGINE,
);

/** The web UI's layers: the desktop entry (src) → the workspace (dashboard) → the shared packages. */
const boundaries = [
  { files: ["web/packages/**"], rules: refuseImports(WORKSPACE_OR_DESKTOP_ENTRY) },
  { files: ["web/dashboard/**"], rules: refuseImports(DESKTOP_ENTRY) },
  { files: ["web/dashboard/src/components/**"], rules: refuseImports(DESKTOP_ENTRY, FEATURE_INTERNALS) },
  {
    files: ["web/dashboard/src/lib/chat/**"],
    rules: {
      ...refuseImports(DESKTOP_ENTRY, REACT_OR_SCREENS),
      "no-restricted-syntax": ["error", { selector: "JSXElement, JSXFragment", message: PLAIN_ENGINE }],
    },
  },
  {
    files: ["web/dashboard/src/lib/chat/**/*.test.ts"],
    rules: refuseImports(DESKTOP_ENTRY, REACT_OR_SCREENS_BUT_CHAT_CLASS),
  },
];

export default tseslint.config(
  {
    ignores: [
      "**/node_modules/",
      "build/",
      "build-*/",
      "frontend/",
      "artifacts/",
      "tools/",
      "packaging/",
      "shell/build/",
      "devplatform/data/",
    ],
  },
  { linterOptions: { reportUnusedDisableDirectives: "error" } },
  js.configs.recommended,
  {
    files: TYPESCRIPT,
    extends: [tseslint.configs.recommendedTypeChecked],
    languageOptions: { parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname } },
    rules: {
      // Faults: a promise nobody awaits or catches, a promise where a plain value is expected.
      "@typescript-eslint/no-floating-promises": [
        "error",
        // node:test's describe and it return promises the runner itself waits for.
        {
          allowForKnownSafeCalls: [
            { from: "package", package: "node:test", name: ["describe", "it", "test", "suite"] },
          ],
        },
      ],
      "@typescript-eslint/no-misused-promises": ["error", { checksVoidReturn: { attributes: false } }],
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
      // The wire schemas validate what arrives; these report every use of a validated `unknown` or `any`.
      "@typescript-eslint/no-unsafe-assignment": "off",
      "@typescript-eslint/no-unsafe-member-access": "off",
      "@typescript-eslint/no-unsafe-argument": "off",
      "@typescript-eslint/no-unsafe-call": "off",
      "@typescript-eslint/no-unsafe-return": "off",
      // Noise here: fakes that return promises without awaiting, methods taken from hook results
      // (`const { t } = useLocalization()`), the bridge's rejections with error values, and
      // narrowing that TypeScript keeps across an await.
      "@typescript-eslint/require-await": "off",
      "@typescript-eslint/unbound-method": "off",
      "@typescript-eslint/prefer-promise-reject-errors": "off",
      "@typescript-eslint/only-throw-error": "off",
      "@typescript-eslint/no-redundant-type-constituents": "off",
      "@typescript-eslint/no-base-to-string": "off", // String(unknown) of a thrown value is the idiom
      // Its fixes removed assertions that tsc needs (it sees some types differently), so it is no guide.
      "@typescript-eslint/no-unnecessary-type-assertion": "off",
    },
  },
  {
    files: ["**/*.test.{ts,tsx}", "**/test/**", "**/*.support.{ts,tsx}"],
    rules: {
      "@typescript-eslint/no-explicit-any": "off",
      "@typescript-eslint/restrict-template-expressions": "off",
    },
  },
  {
    files: SCRIPTS,
    languageOptions: { globals: { ...globals.node } },
    rules: { "no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }] },
  },
  {
    files: ["web/**/*.{ts,tsx}"],
    languageOptions: { globals: { ...globals.browser } },
    plugins: { "react-hooks": reactHooks },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
    },
  },
  { files: ["web/**/*.tsx"], ...jsxA11y.flatConfigs.recommended },
  {
    files: ["web/**/*.tsx"],
    rules: {
      // A focusable separator (the side panel's resize handle) is a widget: keys and pointers move it.
      "jsx-a11y/no-noninteractive-tabindex": ["error", { roles: ["tabpanel", "separator"] }],
    },
  },
  {
    files: ["devplatform/**/*.ts", "shell/tests/e2e/**", "bench/**"],
    languageOptions: { globals: { ...globals.node } },
  },
  ...boundaries,
);
