// The series over time of a run, from the CSV that the engine writes ("entity,number,name,segment,clock,
// value" with a header line): one series per entity, its points in time order.

const KIND_NAMES = { Q: "red", S: "skladiste", F: "uredjaj", X: "promenljiva" };

/// [{key, label, points: [{x, y}]}] in the order of the CSV.
export function parseSeries(csv) {
  const series = new Map();
  const rows = csv.split(/\r?\n/).slice(1);
  for (const row of rows) {
    if (!row) continue;
    const [entity, number, name, , clock, value] = row.split(",");
    const key = `${entity}${number}`;
    if (!series.has(key)) {
      const named = name && name !== number ? ` ${name}` : "";
      series.set(key, { key, label: `${entity}${number}${named} (${KIND_NAMES[entity] || entity})`, points: [] });
    }
    series.get(key).points.push({ x: Number(clock), y: Number(value) });
  }
  return [...series.values()];
}
