import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import type { Plugin } from "vite";
import { colorProperties } from "./packages/design/src/colorTokens";
import { defineConfig } from "vitest/config";

const root = import.meta.dirname;
const outDir = resolve(root, "../frontend/application");
const clientConfigurationPath =
  process.env.LUMARO_CLIENT_CONFIGURATION ?? resolve(root, "../shell/config/client-configuration.development.json");

const packageAliases = ["client", "auth", "core", "localization", "ui", "design"].map((name) => ({
  find: `@lumaro/${name}`,
  replacement: resolve(root, `packages/${name}/src/index.ts`),
}));

/** Carries the build-time client configuration among the built assets. */
function clientConfiguration(): Plugin {
  return {
    name: "lumaro-client-configuration",
    generateBundle() {
      const text = readFileSync(clientConfigurationPath, "utf8");
      JSON.parse(text);
      this.emitFile({ type: "asset", fileName: "client-configuration.json", source: text });
    },
  };
}

/** The start screen's two colours in each appearance, so that index.html paints before any script runs. */
function startScreenColours(): Plugin {
  const colours = (appearance: "light" | "dark") => {
    const properties = colorProperties(appearance);
    return `--background:${properties["--background"]};--foreground:${properties["--foreground"]}`;
  };
  const css =
    `:root{${colours("light")}}` +
    `@media (prefers-color-scheme: dark){:root{${colours("dark")}}}` +
    `:root[data-start-appearance=light]{${colours("light")}}` +
    `:root[data-start-appearance=dark]{${colours("dark")}}`;
  return {
    name: "lumaro-start-screen-colours",
    transformIndexHtml: () => [{ tag: "style", children: css, injectTo: "head" }],
  };
}

export default defineConfig({
  root,
  base: "/",
  plugins: [react(), tailwindcss(), clientConfiguration(), startScreenColours()],
  resolve: { alias: packageAliases },
  build: {
    outDir,
    emptyOutDir: true,
    target: "safari16",
    assetsDir: "",
    modulePreload: { polyfill: false },
    reportCompressedSize: false,
    rolldownOptions: {
      output: {
        entryFileNames: "DesktopApplication.js",
        chunkFileNames: "shared-[hash:8].js",
        assetFileNames: "[name]-[hash:8][extname]",
        hashCharacters: "base36",
        // The sign-in library is a chunk of its own: fetched and compiled beside the entry, not inside it.
        codeSplitting: { groups: [{ name: "auth", test: /[\\/]node_modules[\\/]@supabase[\\/]/ }] },
      },
    },
  },
  test: {
    environment: "jsdom",
    setupFiles: ["./dashboard/src/test-support/jsdom-pointer-event.setup.ts"],
    include: ["src/**/*.test.{ts,tsx}", "packages/**/*.test.{ts,tsx}", "dashboard/**/*.test.{ts,tsx}"],
  },
});
