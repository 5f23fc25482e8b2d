// The data kinds that each result table offers for its chart, and the column each one charts.

const KINDS = {
  Skladista: [["Prosecni sadrzaj", 2], ["Prosecna iskoriscenost", 3], ["Broj ulazaka", 4], ["Prosecno zadrzavanje", 5]],
  Uredjaji: [["Prosecna iskoriscenost", 1], ["Broj ulazaka", 2], ["Prosecno zadrzavanje", 3]],
  Redovi: [["Broj ulazaka", 3], ["Broj ulazaka bez zadrzavanja", 4], ["Prosecni sadrzaj", 2], ["Prosecno zadrzavanje", 6]],
  "Korisnicki redovi": [["Broj ulazaka", 1], ["Prosecno zadrzavanje", 2], ["Prosecni sadrzaj", 4], ["Maksimalni sadrzaj", 5]],
};
const HISTOGRAM = [["Frekvencije", 1], ["Procenti", 2], ["Kumulativni procenti", 3]];

/// [name, column] pairs for a table's title; none for a title of no known kind.
export function dataKinds(title) {
  if (title.startsWith("Tabela")) return HISTOGRAM;
  return Object.hasOwn(KINDS, title) ? KINDS[title] : [];
}

/// The bars of one column: labels from column 0, values from the cells (an empty cell is 0). A cell that
/// is not a number ends the bars there, with the reason.
export function bars(table, column) {
  const labels = [], values = [];
  for (let r = 1; r < table.rows; r++) {
    const row = table.cells[r] || [];
    const text = (row[column] || "").trim();
    const value = text === "" ? 0 : Number(text.replace(",", "."));
    if (!Number.isFinite(value)) return { labels, values, fault: `"${text}" nije broj` };
    labels.push((row[0] || "").trim());
    values.push(value);
  }
  return { labels, values, fault: null };
}
