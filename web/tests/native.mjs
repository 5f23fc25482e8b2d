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

/// Runs zorvik-run on a model file or on model bytes, in a scratch folder; gives its exit status, standard
/// error (the model's warnings, then the messages), and the listing, report, tables JSON and series CSV it
/// wrote (null where it wrote none).
export function nativeRun(zorvikRun, model) {
  return inScratch(zorvikRun, model, "m.gps", ["--tables-json", "t.json", "--series", "s.csv", "--warnings"]);
}

/// zorvik-run --replications N on a model saved as `name`: besides the above, the summary (MODEL.exp).
export function nativeExperiment(zorvikRun, model, name, replications) {
  return inScratch(zorvikRun, model, name, ["--replications", String(replications)]);
}

function inScratch(zorvikRun, model, name, options) {
  const dir = mkdtempSync(join(tmpdir(), "zorvik-web-"));
  const base = name.replace(/\.gps$/, "");
  try {
    if (typeof model === "string") copyFileSync(model, join(dir, name));
    else writeFileSync(join(dir, name), model);
    const run = spawnSync(zorvikRun, [...options, name], { cwd: dir, env: { ...process.env, LC_ALL: "C" }, maxBuffer: 1 << 28 });
    const read = (file) => (existsSync(join(dir, file)) ? readFileSync(join(dir, file)) : null);
    return { status: run.status, stderr: run.stderr, listing: read(`${base}.lst`), report: read(`${base}.rez`),
             tables: read("t.json"), series: read("s.csv"), summary: read(`${base}.exp`) };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
