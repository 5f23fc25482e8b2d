// Reading the listing: where its error lines are and which place of the source each one points at.

// A listed source line: its number right-aligned in four columns, then the bar.
const LISTED = /^\s*(\d+)\|/;
// The line under a faulty statement: blanks, the caret, "Error" and the error's number.
const CARET = /^( *)\^ Error +(\d+)$/;
// Where the source text begins on an error line ("NNNN|***  "), counted from 0.
const SOURCE_COLUMN = 10;

/// The error places of a listing given as lines: for each, the listing lines it covers (the faulty line
/// and its caret line), the source line (from 1), the source column (from 0) and the error number.
export function errorPlaces(lines) {
  const places = [];
  for (let i = 1; i < lines.length; i++) {
    const caret = CARET.exec(lines[i]);
    const listed = LISTED.exec(lines[i - 1]);
    if (!caret || !listed) continue;
    places.push({
      listingLines: [i - 1, i],
      line: Number(listed[1]),
      column: Math.max(0, caret[1].length - SOURCE_COLUMN),
      error: Number(caret[2]),
    });
  }
  return places;
}

/// The source position of an error place, clamped to the source's own lines.
export function sourcePosition(doc, place) {
  const line = doc.line(Math.min(Math.max(place.line, 1), doc.lines));
  return line.from + Math.min(place.column, line.length);
}
