// The engine's worker: loads the WebAssembly module once and runs models, or experiments of replications,
// for the page, telling it how far a run has come. The page stops a run by ending the worker.
importScripts("zorvik-engine.js");

const engine = createZorvikEngine({
  onProgress: (clock, terminationsLeft) => postMessage({ type: "progress", clock, terminationsLeft }),
  onReplications: (done, total) => postMessage({ type: "replications", done, total }),
});
engine.then(
  () => postMessage({ type: "ready" }),
  (error) => postMessage({ type: "failed", reason: String(error) }),
);

onmessage = async (event) => {
  let result;
  try {
    const module = await engine;
    const { kind, source, width, series, name, replications } = event.data;
    result = kind === "experiment" ? module.experiment(source, name, replications)
                                   : module.run(source, width || 0, Boolean(series));
  } catch (error) {
    // the module is not to be trusted after a fault: the page starts a new worker
    postMessage({ type: "fault", reason: String(error) });
    return;
  }
  const buffers = [result.listing, result.report, result.tables, result.summary, result.series, result.theory, ...(result.messages || [])]
    .filter(Boolean)
    .map((bytes) => bytes.buffer);
  postMessage({ type: "result", kind: event.data.kind, result }, buffers);
};
