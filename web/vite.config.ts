import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import type { Plugin } from "vite";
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

export default defineConfig({
  root,
  base: "/",
  plugins: [react(), tailwindcss(), clientConfiguration()],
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
      },
    },
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}", "packages/**/*.test.{ts,tsx}", "dashboard/**/*.test.{ts,tsx}"],
  },
});
