// What the web tests share: zorvik-run's outputs for a model, made in a scratch folder (what the web engine
// must equal), and the way a test says that it was skipped.
import { spawnSync } from "node:child_process";
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

// 77: what the test runner counts as skipped
export function skipUnless(ready, why) {
  if (ready) return;
  console.log(`skipped: ${why}`);
  process.exit(77);
}

/// Runs zorvik-run on a model file or on model bytes; gives its exit status, standard error, and the
/// listing, report and tables JSON it wrote (null where it wrote none).
export function nativeRun(zorvikRun, model) {
  const dir = mkdtempSync(join(tmpdir(), "zorvik-web-"));
  try {
    if (typeof model === "string") copyFileSync(model, join(dir, "m.gps"));
    else writeFileSync(join(dir, "m.gps"), model);
    const run = spawnSync(zorvikRun, ["--tables-json", join(dir, "t.json"), join(dir, "m.gps")],
                          { env: { ...process.env, LC_ALL: "C" }, maxBuffer: 1 << 28 });
    const read = (name) => (existsSync(join(dir, name)) ? readFileSync(join(dir, name)) : null);
    return { status: run.status, stderr: run.stderr, listing: read("m.lst"), report: read("m.rez"), tables: read("t.json") };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
