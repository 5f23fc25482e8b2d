// The ZORVIK page: the model's editor, Simulate and Eksperiment run by the engine in a worker, and the
// pages of the results: the listing, the report, the result tables with their charts, the series over
// time, the queueing theory and an experiment's summary.
import { basicSetup, EditorView } from "codemirror";
import { EditorSelection, Prec } from "@codemirror/state";
import { keymap } from "@codemirror/view";
import {
  BarController, BarElement, CategoryScale, Chart, LinearScale, LineController, LineElement, PointElement, Tooltip,
} from "chart.js";
import { gpssLanguage } from "./gpss.js";
import { errorPlaces, sourcePosition } from "./listing.js";
import { parseSeries } from "./series.js";
import { bars, dataKinds } from "./tables.js";

Chart.register(BarController, BarElement, CategoryScale, LinearScale, LineController, LineElement, PointElement, Tooltip);

const $ = (id) => document.getElementById(id);
const BAR_COLOUR = "rgb(0, 0, 255)";   // the window's bars are blue; the series' lines are too

const state = {
  name: "model",        // the model's name without its extension, for the saved files
  running: false,
  ready: false,
  everReady: false,     // the status names the first start of the engine only
  listing: null,        // bytes of the last listing
  report: null,         // bytes of the last report
  summary: null,        // bytes of the last experiment's summary
  replications: 0,      // the replications of the experiment under way
  tables: [],           // the result tables of the last successful run
  chart: null,
  series: [],           // the series over time of the last run, when recorded
  seriesChart: null,
};

// ---- texts and bytes ----

/// The engine's texts are bytes: UTF-8 where they are, else the Central European code page.
function decode(bytes) {
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder("windows-1250").decode(bytes);
  }
}

const encode = (text) => new TextEncoder().encode(text);

function lines(text) {
  const all = text.split(/\r\n|\n|\r/);
  if (all.length && all[all.length - 1] === "") all.pop();
  return all;
}

function setStatus(text, fault = false) {
  $("status").textContent = text;
  $("status").classList.toggle("fault", fault);
}

function showMessage(text) {
  const item = document.createElement("li");
  item.textContent = text;
  $("messages").append(item);
  item.scrollIntoView({ block: "nearest" });
}

// ---- the editor ----

const editor = new EditorView({
  doc: "",
  // Ctrl+Enter simulates, in place of the editor's own use of it
  extensions: [basicSetup, gpssLanguage, Prec.highest(keymap.of([{ key: "Mod-Enter", run: () => (simulate(), true) }]))],
  parent: $("editor"),
});

/// The model's bytes as a model file holds them: UTF-8, every line ended by CR LF.
const modelBytes = () => encode(editor.state.doc.toJSON().join("\r\n"));

function setModel(text, name) {
  editor.dispatch({ changes: { from: 0, to: editor.state.doc.length, insert: text } });
  if (name) state.name = name.replace(/\.[^.]*$/, "") || "model";
  $("model-name").textContent = `(${state.name}.gps)`;
}

function jumpTo(place) {
  const at = sourcePosition(editor.state.doc, place);
  editor.dispatch({ selection: EditorSelection.cursor(at), scrollIntoView: true });
  editor.focus();
}

// ---- pages ----

function showPage(id) {
  for (const tab of document.querySelectorAll(".tab")) tab.classList.toggle("current", tab.dataset.page === id);
  for (const page of document.querySelectorAll(".page")) page.classList.toggle("current", page.id === id);
}

function fillListing(text) {
  const shown = lines(text);
  const faults = new Map();
  for (const place of errorPlaces(shown)) for (const i of place.listingLines) faults.set(i, place);
  const box = $("listing");
  box.replaceChildren(
    ...shown.map((line, i) => {
      const row = document.createElement("div");
      row.textContent = line;
      const place = faults.get(i);
      if (place) {
        row.className = "fault";
        row.title = `Idi na red ${place.line} izvornog koda`;
        row.addEventListener("click", () => jumpTo(place));
      }
      return row;
    }),
  );
}

/// The model graph's warnings under the pages; one about a line leads to it.
function fillWarnings(warnings) {
  $("warnings").replaceChildren(
    ...warnings.map(({ line, text }) => {
      const item = document.createElement("li");
      item.textContent = `Upozorenje: ${decode(text)}`;
      if (line > 0) {
        item.className = "jump";
        item.title = `Idi na red ${line} izvornog koda`;
        item.addEventListener("click", () => jumpTo({ line, column: 0 }));
      }
      return item;
    }),
  );
}

function fillTableList() {
  const select = $("table");
  select.replaceChildren(...state.tables.map((t, i) => new Option(t.title, String(i))));
  $("kind").replaceChildren();
  $("grid").replaceChildren();
  clearChart();
  if (state.tables.length) chooseTable(0);
}

function chooseTable(index) {
  const table = state.tables[index];
  $("table").value = String(index);
  const grid = $("grid");
  grid.replaceChildren(
    ...table.cells.slice(0, table.rows).map((row, r) => {
      const tr = document.createElement("tr");
      for (let c = 0; c < table.cols; c++) {
        const cell = document.createElement(r === 0 ? "th" : "td");
        cell.textContent = (row && row[c]) || "";
        tr.append(cell);
      }
      return tr;
    }),
  );
  const kinds = dataKinds(table.title);
  $("kind").replaceChildren(...kinds.map(([name, column]) => new Option(name, String(column))));
  clearChart();
  if (kinds.length) chooseKind();
}

function clearChart() {
  if (state.chart) state.chart.destroy();
  state.chart = null;
}

function chooseKind() {
  const table = state.tables[Number($("table").value)];
  const kind = $("kind").selectedOptions[0];
  const { labels, values, fault } = bars(table, Number(kind.value));
  if (fault) showMessage(fault);
  clearChart();
  state.chart = new Chart($("chart"), {
    type: "bar",
    data: { labels, datasets: [{ label: kind.text, data: values, backgroundColor: BAR_COLOUR, maxBarThickness: 80 }] },
    options: { animation: false, responsive: true, maintainAspectRatio: false, plugins: { legend: { display: false } } },
  });
}

function fillSeriesList(csv) {
  state.series = csv ? parseSeries(csv) : [];
  $("series-list").replaceChildren(...state.series.map((s, i) => new Option(s.label, String(i))));
  if (state.series.length) chooseSeries(0);
  else clearSeriesChart();
}

function clearSeriesChart() {
  if (state.seriesChart) state.seriesChart.destroy();
  state.seriesChart = null;
}

function chooseSeries(index) {
  const series = state.series[index];
  $("series-list").value = String(index);
  clearSeriesChart();
  // the value holds from each point's clock until the next point's: a step before each point
  state.seriesChart = new Chart($("series-chart"), {
    type: "line",
    data: { datasets: [{ label: series.label, data: series.points, stepped: true, borderColor: BAR_COLOUR,
                         borderWidth: 1.5, pointRadius: 0 }] },
    options: {
      animation: false, responsive: true, maintainAspectRatio: false, parsing: false, normalized: true,
      plugins: { legend: { display: false } },
      scales: { x: { type: "linear", title: { display: true, text: "Apsolutni sat" } },
                y: { beginAtZero: true, title: { display: true, text: "Vrednost" } } },
    },
  });
}

// ---- the engine ----

let worker = null;

function startWorker() {
  state.ready = false;
  worker = new Worker("worker.js");
  worker.onmessage = ({ data }) => {
    if (data.type === "ready") {
      state.ready = true;
      $("simulate").disabled = $("experiment").disabled = false;
      if (!state.everReady) setStatus("Simulator je spreman");
      state.everReady = true;
    } else if (data.type === "failed") {
      setStatus(`Simulator nije ucitan: ${data.reason}`, true);
    } else if (data.type === "progress") {
      if (state.running === "run") setStatus(`Simulacija u toku: sat ${data.clock}, preostalo zavrsetaka ${data.terminationsLeft}`);
    } else if (data.type === "replications") {
      setStatus(`Zavrseno replikacija: ${data.done} od ${data.total}`);
    } else if (data.type === "result") {
      if (data.kind === "experiment") finishExperiment(data.result);
      else finishRun(data.result);
    } else if (data.type === "fault") {
      engineFault(data.reason);
    }
  };
  worker.onerror = (event) => {
    event.preventDefault();
    engineFault(event.message);
  };
}

function engineFault(reason) {
  worker.terminate();
  endRun();
  setStatus(`Greska u simulatoru: ${reason}`, true);
  startWorker();
}

function endRun() {
  state.running = false;
  $("simulate").disabled = $("experiment").disabled = !state.ready;
  $("stop").disabled = true;
}

/// Starts a job in the worker: "run" or "experiment"; false when one is under way or the engine is not ready.
function startJob(kind, message, status) {
  if (state.running || !state.ready) return false;
  state.running = kind;
  $("simulate").disabled = $("experiment").disabled = true;
  $("stop").disabled = false;
  $("messages").replaceChildren();
  setStatus(status);
  worker.postMessage({ kind, source: modelBytes(), ...message });
  return true;
}

function simulate() {
  startJob("run", { width: 0, series: $("record-series").checked }, "Simulacija u toku...");
}

function experiment() {
  const count = Number($("replications").value);
  if (!Number.isInteger(count) || count < 1 || count > 1000000)
    return setStatus("Broj replikacija je ceo broj od 1 do 1000000", true);
  if (startJob("experiment", { name: `${state.name}.gps`, replications: count }, "Eksperiment je u toku..."))
    state.replications = count;
}

function finishExperiment(result) {
  if (!takeListing(result)) return;
  // each job shows what it made: the summary and replication 1's report, no result tables
  state.report = result.report;
  $("report").textContent = decode(result.report);
  state.summary = result.summary;
  $("summary").textContent = decode(result.summary);
  state.tables = [];
  fillTableList();
  fillSeriesList("");
  fillWarnings([]);
  $("theory").textContent = "";
  for (const { replication, errorNumber } of result.errors)
    showMessage(`Replikacija ${replication} je prekinuta greskom ${errorNumber}`);
  setStatus(`Zavrsene replikacije: ${result.completed} od ${state.replications}`, result.errors.length > 0);
  showPage("summary");
}

/// The end of a job: its listing shown; on assembler errors the report and summary are emptied, as
/// after a faulty Simulate, and the answer is false.
function takeListing(result) {
  endRun();
  state.listing = result.listing;
  fillListing(decode(result.listing));
  showPage("listing");
  if (!result.hasErrors) return true;
  state.report = state.summary = null;
  $("report").textContent = $("summary").textContent = $("theory").textContent = "";
  fillWarnings([]);
  setStatus("U modelu ima gresaka!!!", true);
  showMessage("U modelu ima gresaka!!!");
  return false;
}

function finishRun(result) {
  if (!takeListing(result)) return;
  state.report = result.report;
  $("report").textContent = decode(result.report);
  state.summary = null;
  $("summary").textContent = "";
  state.tables = JSON.parse(decode(result.tables));
  fillTableList();
  fillSeriesList(result.series ? decode(result.series) : "");
  fillWarnings(result.warnings);
  $("theory").textContent = decode(result.theory);
  const messages = result.messages.map((m) => decode(m).replace(/\r/g, "\n"));
  messages.forEach(showMessage);
  setStatus(messages.at(-1) || "", result.errorNumber !== 0);
  showPage("report");
}

function stop() {
  if (!state.running) return;
  const stopped = state.running === "experiment" ? "Eksperiment je zaustavljen" : "Simulacija je zaustavljena";
  worker.terminate();
  endRun();
  setStatus(stopped);
  showMessage(stopped);
  startWorker();
}

// ---- models in and out ----

function download(name, bytes) {
  const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  const a = Object.assign(document.createElement("a"), { href: url, download: name });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

function save() {
  download(`${state.name}.gps`, modelBytes());
  if (state.listing) download(`${state.name}.lst`, state.listing);
  if (state.report) download(`${state.name}.rez`, state.report);
  if (state.summary) download(`${state.name}.exp`, state.summary);
}

// The model in the page's address: #model= followed by its UTF-8 bytes in base64url, and &name=.
function toBase64Url(bytes) {
  let binary = "";
  for (const b of bytes) binary += String.fromCharCode(b);
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

function fromBase64Url(text) {
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

function modelFromAddress() {
  const params = new URLSearchParams(location.hash.slice(1));
  const model = params.get("model");
  if (model === null) return false;
  try {
    setModel(decode(fromBase64Url(model)), params.get("name") || "model");
  } catch {
    setStatus("Model u adresi stranice nije ispravno zapisan", true);
  }
  return true;
}

function linkToModel() {
  const params = new URLSearchParams({ name: state.name, model: toBase64Url(encode(editor.state.doc.toString())) });
  history.replaceState(null, "", `#${params}`);
  navigator.clipboard?.writeText(location.href).catch(() => {});
  setStatus("Adresa stranice sada sadrzi model");
}

async function loadExamples() {
  try {
    const names = await (await fetch("examples/index.json")).json();
    $("examples").append(...names.map((n) => new Option(n, n)));
  } catch {
    // the page works without its examples
  }
}

async function openExample(name) {
  const response = await fetch(`examples/${encodeURIComponent(name)}`);
  if (!response.ok) return setStatus(`Primer ${name} nije nadjen`, true);
  setModel(decode(new Uint8Array(await response.arrayBuffer())), name);
}

async function openFile(file) {
  setModel(decode(new Uint8Array(await file.arrayBuffer())), file.name);
}

// ---- wiring ----

for (const tab of document.querySelectorAll(".tab")) tab.addEventListener("click", () => showPage(tab.dataset.page));
$("simulate").addEventListener("click", simulate);
document.addEventListener("keydown", (e) => {
  if (e.key === "Enter" && (e.ctrlKey || e.metaKey) && !e.defaultPrevented) {
    e.preventDefault();
    simulate();
  }
});
$("experiment").addEventListener("click", experiment);
$("stop").addEventListener("click", stop);
$("save").addEventListener("click", save);
$("link").addEventListener("click", linkToModel);
$("table").addEventListener("change", () => chooseTable(Number($("table").value)));
$("kind").addEventListener("change", chooseKind);
$("series-list").addEventListener("change", () => chooseSeries(Number($("series-list").value)));
$("examples").addEventListener("change", (e) => {
  if (e.target.value) openExample(e.target.value);
  e.target.value = "";
});
$("file").addEventListener("change", (e) => {
  if (e.target.files[0]) openFile(e.target.files[0]);
  e.target.value = "";
});
window.addEventListener("hashchange", modelFromAddress);

showPage("listing");
if (!modelFromAddress()) setModel("", "model");
loadExamples();
startWorker();
