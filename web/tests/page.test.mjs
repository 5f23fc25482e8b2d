// The page in headless Chromium, served on 127.0.0.1: a typed model's report equals zorvik-run's byte for
// byte, an erroneous model's listing leads back to the faulty line, the chart draws its bars, Stop ends a
// long run and leaves the page working, and a model comes in through the page's address or a picked file.
//   node web/tests/page.test.mjs ZORVIK_RUN WEB_DIR SOURCE_DIR
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { findChromium, launchBrowser } from "../browser.mjs";
import { serve } from "../serve.mjs";
import { nativeExperiment, nativeRun, skipUnless } from "./native.mjs";

const [zorvikRun, webDir, sourceDir] = process.argv.slice(2).map((arg) => resolve(arg));
skipUnless(existsSync(join(webDir, "zorvik-engine.js")), `the page is not built in ${webDir} (web/build.sh)`);
skipUnless(findChromium(), "chromium is not on PATH (the web list setup/web-packages is not installed)");
const example = (name) => readFileSync(join(sourceDir, "examples", name));
const WAIT = { timeout: 60000 };   // a loaded machine starts a browser and an engine slowly

let browser, server, address;
before(async () => {
  ({ server, address } = await serve(webDir));
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.close();
});

/// A fresh page with the engine loaded; faults of the page's scripts fail the test.
async function openPage(fragment = "") {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 }, acceptDownloads: true });
  page.faults = [];
  page.on("pageerror", (error) => page.faults.push(error.message));
  await page.goto(address + fragment);
  await page.waitForSelector("#simulate:not([disabled])", WAIT);
  return page;
}

const editorText = (page) =>
  page.evaluate(() => [...document.querySelectorAll(".cm-line")].map((line) => line.textContent).join("\n"));

async function replaceModel(page, text) {
  await page.click(".cm-content");
  await page.keyboard.press("Control+A");
  await page.keyboard.press("Delete");
  await page.keyboard.insertText(text);
}

async function simulate(page) {
  await page.click("#simulate");
  await page.waitForSelector("#simulate:not([disabled])", WAIT);
}

/// Sacuvaj: the downloaded files by name.
async function save(page, count) {
  const files = {};
  const done = new Promise((resolveAll) => {
    page.on("download", async (download) => {
      const path = await download.path();
      files[download.suggestedFilename()] = readFileSync(path);
      if (Object.keys(files).length === count) resolveAll();
    });
  });
  await page.click("#save");
  await done;
  return files;
}

/// The pure blue pixels in a screenshot of an element, read back pixel by pixel; it waits a little for a
/// chart that draws itself once its page shows, until at least `enough` are there.
async function bluePixels(page, selector, enough) {
  let blue = 0;
  for (let attempt = 0; attempt < 20 && blue < enough; attempt++) {
    await page.waitForTimeout(100);
    const shot = await page.locator(selector).screenshot();
    blue = await page.evaluate(async (base64) => {
      const image = await createImageBitmap(await (await fetch(`data:image/png;base64,${base64}`)).blob());
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext("2d");
      context.drawImage(image, 0, 0);
      const pixels = context.getImageData(0, 0, image.width, image.height).data;
      let count = 0;
      for (let i = 0; i < pixels.length; i += 4)
        if (pixels[i] === 0 && pixels[i + 1] === 0 && pixels[i + 2] === 255) count++;
      return count;
    }, shot.toString("base64"));
  }
  return blue;
}

test("a typed model runs and its saved report is zorvik-run's, byte for byte", async () => {
  const page = await openPage();
  const model = example("shop.gps");
  await replaceModel(page, model.toString("utf8"));
  assert.equal(await editorText(page), model.toString("utf8").replace(/\r\n/g, "\n"));
  await simulate(page);
  const native = nativeRun(zorvikRun, model);
  assert.equal(await page.textContent("#status"), "Simulacija je uspesno zavrsena");
  assert.ok(await page.isVisible("#report"), "the Rezultati page is in front");
  assert.equal(await page.textContent("#report"), native.report.toString("latin1"));
  const files = await save(page, 3);
  assert.ok(files["model.rez"].equals(native.report), "the saved report differs from zorvik-run's");
  assert.ok(files["model.lst"].equals(native.listing), "the saved listing differs from zorvik-run's");
  assert.ok(files["model.gps"].equals(model), "the saved model differs from the typed one");
  assert.deepEqual(page.faults, []);
  await page.close();
});

test("an erroneous model shows the caret, a click on the error leads to its line, and č ć š đ ž are saved as UTF-8", async () => {
  const page = await openPage();
  await replaceModel(page, example("typo.gps").toString("utf8"));
  await page.keyboard.press("Control+Home");
  await page.keyboard.type("* Greška u redu 6: čćšđž ČĆŠĐŽ");
  await page.keyboard.press("Enter");
  await simulate(page);
  assert.equal(await page.textContent("#status"), "U modelu ima gresaka!!!");
  assert.ok(await page.isVisible("#listing"), "the Listing page is in front");
  const faults = await page.$$eval("#listing .fault", (rows) => rows.map((row) => row.textContent));
  assert.equal(faults.length, 2, faults.join("\n"));
  assert.match(faults[0], /^ {3}6\|\*\*\* {11}ADVANCE 16,4,$/);
  assert.match(faults[1], /^ +\^ Error {4}9$/);
  await page.click("#listing .fault >> nth=1");
  await page.waitForFunction(() => document.activeElement?.closest(".cm-editor"));
  assert.equal(await page.textContent(".cm-activeLineGutter"), "6");
  assert.equal(await page.textContent(".cm-activeLine"), "         ADVANCE 16,4,2");
  const files = await save(page, 2);
  assert.ok(files["model.gps"].toString("utf8").startsWith("* Greška u redu 6: čćšđž ČĆŠĐŽ\r\n"));
  assert.ok(files["model.gps"].includes(Buffer.from("čćšđž", "utf8")), "the letters are not saved as UTF-8");
  assert.deepEqual(page.faults, []);
  await page.close();
});

test("every model of the examples list runs in the page with zorvik-run's listing and report", async () => {
  const page = await openPage();
  const names = await page.$$eval("#examples option", (options) => options.map((o) => o.value).filter(Boolean));
  assert.ok(names.length >= 8, `only ${names.length} examples listed`);
  for (const name of names) {
    const model = example(name);
    await page.selectOption("#examples", name);
    await page.waitForFunction((want) => document.querySelector("#model-name").textContent === want, `(${name})`);
    await simulate(page);
    const native = nativeRun(zorvikRun, model);
    const listing = await page.$$eval("#listing div", (rows) => rows.map((row) => row.textContent + "\r\n").join(""));
    assert.equal(listing, native.listing.toString("latin1"), `${name}: the listing differs`);
    assert.equal(await page.textContent("#report"), native.report ? native.report.toString("latin1") : "", `${name}: the report differs`);
  }
  assert.deepEqual(page.faults, []);
  await page.close();
});

test("the chart of a result table draws its bars in the bars' colour, and the series over time their lines", async () => {
  const page = await openPage();
  await page.selectOption("#examples", "shop.gps");
  await page.waitForFunction(() => document.querySelector(".cm-content").textContent.includes("TABULATE"));
  await simulate(page);
  await page.click("[data-page=tables]");
  assert.equal(await page.inputValue("#table"), "0");
  assert.equal(await page.$eval("#table", (s) => s.selectedOptions[0].text), "Tabela1");
  assert.equal(await page.$eval("#kind", (s) => s.selectedOptions[0].text), "Frekvencije");
  const blue = await bluePixels(page, "#tables .chart", 1000);
  assert.ok(blue >= 1000, `only ${blue} blue pixels in the chart`);
  // another data kind draws other bars: the queue table charts its entries
  await page.selectOption("#table", { label: "Redovi" });
  assert.equal(await page.$eval("#kind", (s) => s.selectedOptions[0].text), "Broj ulazaka");
  // the series over time: the queue and the clerk, each a line of steps
  await page.click("[data-page=series]");
  const series = await page.$$eval("#series-list option", (options) => options.map((o) => o.text));
  assert.deepEqual(series, ["Q1 LINE (red)", "F1 CLERK (uredjaj)"]);
  const line = await bluePixels(page, "#series .chart", 200);
  assert.ok(line >= 200, `only ${line} blue pixels in the line of the queue`);
  assert.deepEqual(page.faults, []);
  await page.close();
});

test("the theory page sets the queueing system beside the run, and a warning leads to its line", async () => {
  const page = await openPage();
  await page.selectOption("#examples", "mm1.gps");
  await page.waitForFunction(() => document.querySelector("#model-name").textContent === "(mm1.gps)");
  await simulate(page);
  await page.click("[data-page=theory]");
  assert.match(await page.textContent("#theory"), /^M\/M\/1: F CLERK, Q LINE\n/);
  assert.match(await page.textContent("#theory"), /iskoriscenost +0\.\d{4} +0\.\d{4}/);
  assert.equal(await page.$$eval("#warnings li", (items) => items.length), 0);
  // a block that no transaction reaches, after an unconditional TRANSFER
  await replaceModel(page, " SIMULATE\n GENERATE 10\n TRANSFER ,OUT\n ADVANCE 5\nOUT TERMINATE 1\n START 10\n END\n");
  await simulate(page);
  const warnings = await page.$$eval("#warnings li", (items) => items.map((item) => item.textContent));
  assert.equal(warnings.length, 1, warnings.join("\n"));
  assert.match(warnings[0], /^Upozorenje: /);
  await page.click("#warnings li.jump");
  assert.equal(await page.textContent(".cm-activeLineGutter"), "4");
  assert.deepEqual(page.faults, []);
  await page.close();
});

test("an experiment of replications shows zorvik-run's summary, and Sacuvaj gives it as MODEL.exp", async () => {
  const page = await openPage();
  await page.selectOption("#examples", "shop.gps");
  await page.waitForFunction(() => document.querySelector("#model-name").textContent === "(shop.gps)");
  await page.fill("#replications", "4");
  await page.click("#experiment");
  await page.waitForSelector("#summary.current", WAIT);
  const native = nativeExperiment(zorvikRun, example("shop.gps"), "shop.gps", 4);
  assert.equal(await page.textContent("#status"), "Zavrsene replikacije: 4 od 4");
  assert.equal(await page.textContent("#summary"), native.summary.toString("latin1"));
  const files = await save(page, 4);
  assert.ok(files["shop.exp"].equals(native.summary), "the saved summary differs from zorvik-run's");
  assert.ok(files["shop.rez"].equals(native.report), "the saved report is not replication 1's");
  assert.deepEqual(page.faults, []);
  await page.close();
});

test("Stop ends a long run, and the page runs the next model", async () => {
  const page = await openPage();
  await replaceModel(page, " SIMULATE\n GENERATE 1\n TERMINATE 1\n START 999999999\n END\n");
  await page.click("#simulate");
  await page.waitForFunction(() => document.querySelector("#status").textContent.includes("sat"), null, WAIT);
  const first = await page.textContent("#status");
  await page.waitForFunction((seen) => document.querySelector("#status").textContent !== seen, first, WAIT);
  assert.ok(await page.isEnabled("#stop"));
  await page.click("#stop");
  assert.equal(await page.textContent("#status"), "Simulacija je zaustavljena");
  await page.waitForSelector("#simulate:not([disabled])", WAIT);
  await replaceModel(page, example("bank.gps").toString("utf8"));
  await simulate(page);
  assert.equal(await page.textContent("#status"), "Simulacija je uspesno zavrsena");
  assert.equal(await page.textContent("#report"), nativeRun(zorvikRun, example("bank.gps")).report.toString("latin1"));
  assert.deepEqual(page.faults, []);
  await page.close();
});

test("a model in the page's address loads, runs, and Veza za model writes it there", async () => {
  const model = example("parking.gps");
  const fragment = `#name=parking&model=${model.toString("base64url")}`;
  const page = await openPage(fragment);
  assert.equal(await editorText(page), model.toString("utf8").replace(/\r\n/g, "\n"));
  assert.equal(await page.textContent("#model-name"), "(parking.gps)");
  await simulate(page);
  assert.equal(await page.textContent("#report"), nativeRun(zorvikRun, model).report.toString("latin1"));
  // a changed model goes into the address, and a new page opens it from there
  await page.click(".cm-content");
  await page.keyboard.press("Control+Home");
  await page.keyboard.type("* Zadatak: dva mesta više\n");
  await page.click("#link");
  const link = page.url();
  assert.deepEqual(page.faults, []);
  await page.close();
  const second = await openPage(link.slice(address.length));
  assert.equal(await editorText(second), "* Zadatak: dva mesta više\n" + model.toString("utf8").replace(/\r\n/g, "\n"));
  assert.deepEqual(second.faults, []);
  await second.close();
});

test("a picked file in the Central European code page opens with its letters, and Ctrl+Enter runs it", async () => {
  const page = await openPage();
  const shop = example("shop.gps");
  // "* Kašnjenje č" in Windows-1250: š is 0x9A, č 0xE8
  const file = Buffer.concat([Buffer.from("* Ka"), Buffer.from([0x9a]), Buffer.from("njenje "), Buffer.from([0xe8]),
                              Buffer.from("\r\n"), shop]);
  await page.setInputFiles("#file", { name: "kasnjenje.gps", mimeType: "text/plain", buffer: file });
  const expected = "* Kašnjenje č\n" + shop.toString("utf8").replace(/\r\n/g, "\n");
  await page.waitForFunction((text) => [...document.querySelectorAll(".cm-line")].map((l) => l.textContent).join("\n") === text,
                             expected, WAIT);
  assert.equal(await page.textContent("#model-name"), "(kasnjenje.gps)");
  await page.click(".cm-content");
  await page.keyboard.press("Control+Enter");
  await page.waitForSelector("#report.current", WAIT);
  assert.equal(await editorText(page), expected, "Ctrl+Enter changed the model");
  assert.equal(await page.textContent("#report"), nativeRun(zorvikRun, file).report.toString("latin1"));
  assert.deepEqual(page.faults, []);
  await page.close();
});
