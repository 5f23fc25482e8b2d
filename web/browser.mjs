// Headless Chromium for the page's tests and bench: the chromium found on PATH (or $ZORVIK_CHROMIUM),
// driven by playwright-core, which downloads no browser of its own.
import { accessSync, constants } from "node:fs";
import { delimiter, join } from "node:path";

export function findChromium() {
  if (process.env.ZORVIK_CHROMIUM) return process.env.ZORVIK_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {
        // not in this folder
      }
    }
  }
  return null;
}

/// Starts the browser; the flags keep it off the network, which a closed machine refuses.
export async function launchBrowser() {
  const executablePath = findChromium();
  if (!executablePath) throw new Error("chromium is not on PATH (install setup/web-packages)");
  const { chromium } = await import("playwright-core");   // installed by web/build.sh
  return chromium.launch({
    executablePath,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
}
