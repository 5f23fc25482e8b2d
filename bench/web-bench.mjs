// web-bench: the engine in the browser against native zorvik-run on one workload (W1 at 10^6 terminations
// by default). Native: the whole zorvik-run command. Browser: headless Chromium on the built page, the
// engine's worker from the posting of the model to the arrival of its results (assembly, run, report).
//   node bench/web-bench.mjs [--runs N] [--model FILE] [--build DIR]
// Needs the native build (build/bin/zorvik-run) and the page (web/build.sh, into build/web).
import { spawnSync } from "node:child_process";
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { launchBrowser } from "../web/browser.mjs";
import { serve } from "../web/serve.mjs";

const root = fileURLToPath(new URL("..", import.meta.url));
const { values: options } = parseArgs({
  options: {
    runs: { type: "string", default: "15" },
    model: { type: "string", default: join(root, "bench", "models", "w1_shop_1e6.gps") },
    build: { type: "string", default: join(root, "build") },
  },
});
const runs = Number(options.runs);
const build = resolve(options.build);
const zorvikRun = join(build, "bin", "zorvik-run");
const webDir = join(build, "web");
for (const needed of [zorvikRun, join(webDir, "zorvik-engine.wasm")])
  if (!existsSync(needed)) throw new Error(`${needed} is missing: build with ./test (or web/build.sh) first`);
if (!Number.isInteger(runs) || runs < 1) throw new Error("--runs takes a whole number above 0");

const model = readFileSync(options.model);
const milliseconds = (times) => {
  const sorted = [...times].sort((a, b) => a - b);
  return { min: sorted[0], median: sorted[Math.floor(sorted.length / 2)] };
};

function nativeTimes() {
  const dir = mkdtempSync(join(tmpdir(), "zorvik-web-bench-"));
  try {
    copyFileSync(options.model, join(dir, "m.gps"));
    const times = [];
    for (let i = 0; i < runs; i++) {
      const start = process.hrtime.bigint();
      const run = spawnSync(zorvikRun, [join(dir, "m.gps")], { stdio: "ignore", env: { ...process.env, LC_ALL: "C" } });
      times.push(Number(process.hrtime.bigint() - start) / 1e6);
      if (run.status !== 0) throw new Error(`zorvik-run ended with ${run.status}`);
    }
    return times;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

async function browserTimes() {
  const { server, address } = await serve(webDir);
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.goto(address);
    return await page.evaluate(async ({ source, runs }) => {
      const worker = new Worker("worker.js");
      const next = (type) => new Promise((done) => {
        worker.onmessage = ({ data }) => { if (data.type === type) done(data); };
      });
      await next("ready");
      const times = [];
      for (let i = 0; i < runs; i++) {
        const result = next("result");
        const start = performance.now();
        worker.postMessage({ source: new Uint8Array(source), width: 0 });
        const { result: run } = await result;
        times.push(performance.now() - start);
        if (run.hasErrors || run.errorNumber !== 0) throw new Error("the model did not run cleanly");
      }
      worker.terminate();
      return times;
    }, { source: [...model], runs });
  } finally {
    await browser.close();
    server.close();
  }
}

const native = milliseconds(nativeTimes());
const browserRuns = await browserTimes();
const inBrowser = milliseconds(browserRuns);
const ratio = inBrowser.min / native.min;
console.log(`model: ${options.model}, ${runs} runs each`);
console.log(`native zorvik-run:  min ${native.min.toFixed(1)} ms, median ${native.median.toFixed(1)} ms`);
console.log(`browser (worker):   min ${inBrowser.min.toFixed(1)} ms, median ${inBrowser.median.toFixed(1)} ms, ` +
            `first ${browserRuns[0].toFixed(1)} ms`);
console.log(`browser / native:   ${ratio.toFixed(2)} (fastest runs)${ratio <= 3 ? "" : "  -- more than 3 times slower"}`);
