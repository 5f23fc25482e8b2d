// The engine as WebAssembly gives every example and golden model the bytes that zorvik-run writes for it:
// the listing, the report, the result tables' JSON, the series over time, the model's warnings and the
// message texts, CR LF included; and an experiment's summary equals MODEL.exp.
//   node web/tests/engine.test.mjs ZORVIK_RUN WEB_DIR SOURCE_DIR
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { basename, dirname, join, resolve } from "node:path";
import { nativeExperiment, nativeRun, skipUnless } from "./native.mjs";

const [zorvikRun, webDir, sourceDir] = process.argv.slice(2).map((arg) => resolve(arg));
skipUnless(existsSync(join(webDir, "zorvik-engine.js")), `the page is not built in ${webDir} (web/build.sh)`);
const createEngine = createRequire(import.meta.url)(join(webDir, "zorvik-engine.js"));
const engine = await createEngine({ wasmBinary: readFileSync(join(webDir, "zorvik-engine.wasm")) });

const models = ["examples", join("tests", "golden")].flatMap((folder) =>
  readdirSync(join(sourceDir, folder))
    .filter((name) => name.endsWith(".gps"))
    .sort()
    .map((name) => join(sourceDir, folder, name)));

/// The first line in which two texts differ, for a readable failure.
function firstDifference(expected, actual) {
  const want = expected.toString("latin1").split("\n"), got = Buffer.from(actual).toString("latin1").split("\n");
  const i = want.findIndex((line, n) => line !== got[n]);
  return `line ${i + 1}:\n  zorvik-run: ${JSON.stringify(want[i])}\n  browser:    ${JSON.stringify(got[i])}`;
}

function assertSameBytes(expected, actual, what) {
  assert.ok(expected, `zorvik-run wrote no ${what}`);
  assert.ok(Buffer.from(actual).equals(expected), `${what} differs at ${firstDifference(expected, actual)}`);
}

test("there are models to compare", () => assert.ok(models.length >= 10, `only ${models.length} models`));

for (const model of models) {
  test(model.slice(sourceDir.length + 1), () => {
    const native = nativeRun(zorvikRun, model);
    const web = engine.run(readFileSync(model), 0, true);
    assertSameBytes(native.listing, web.listing, "listing");
    assert.equal(web.hasErrors, native.status === 1, `zorvik-run ended with ${native.status}`);
    if (web.hasErrors) return;
    assertSameBytes(native.report, web.report, "report");
    assertSameBytes(native.tables, web.tables, "result tables");
    assertSameBytes(native.series, web.series, "series");
    // zorvik-run shows the warnings and then each message on a line of its own, a message's carriage
    // returns as line feeds
    const warnings = web.warnings.map((w) => `Upozorenje: ${Buffer.from(w.text).toString("latin1")}\n`).join("");
    const messages = web.messages.map((m) => Buffer.from(m).toString("latin1").replace(/\r/g, "\n") + "\n").join("");
    assert.equal(warnings + messages, native.stderr.toString("latin1"));
    assert.equal(web.errorNumber !== 0, native.status === 2);
  });
}

test("an experiment's summary and first report are zorvik-run's for every example", () => {
  const examples = models.filter((path) => dirname(path) === join(sourceDir, "examples"));
  assert.ok(examples.length >= 8);
  for (const model of examples) {
    const name = basename(model);
    const native = nativeExperiment(zorvikRun, model, name, 3);
    const web = engine.experiment(readFileSync(model), name, 3);
    assert.equal(web.hasErrors, native.status === 1, `${name}: zorvik-run ended with ${native.status}`);
    if (web.hasErrors) continue;
    assertSameBytes(native.summary, web.summary, `${name}: summary`);
    assertSameBytes(native.report, web.report, `${name}: report of replication 1`);
    assert.equal(web.errors.length !== 0, native.status === 2, name);
  }
});

test("assemble alone gives the listing and no run", () => {
  const typo = readFileSync(join(sourceDir, "examples", "typo.gps"));
  const native = nativeRun(zorvikRun, join(sourceDir, "examples", "typo.gps"));
  const web = engine.assemble(typo);
  assert.equal(web.hasErrors, true);
  assertSameBytes(native.listing, web.listing, "listing");
  assert.equal(web.report, undefined);
});
