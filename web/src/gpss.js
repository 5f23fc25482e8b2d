// GPSS colouring for the editor: comment lines, labels, statement names, numbers, standard numerical
// attributes and the remark after the operands.
import { StreamLanguage } from "@codemirror/language";

export const STATEMENTS = new Set([
  "ADVANCE", "ASSIGN", "CLEAR", "DEPART", "END", "ENTER", "FUNCTION", "GATE", "GENERATE", "INITIAL",
  "LEAVE", "LINK", "LOGIC", "MARK", "QUEUE", "RELEASE", "RESET", "SAVEVALUE", "SEIZE", "SIMULATE",
  "START", "STORAGE", "TABLE", "TABULATE", "TERMINATE", "TEST", "TRANSFER", "UNLINK", "VARIABLE",
]);

// The attribute names, longest first so that QA is not read as Q followed by A.
const SNA = /^(?:C1|CA|CC|CH|CM|CT|FC|FN|FR|FT|M1|MP|PR|QA|QC|QM|QT|QX|QZ|RN|SA|SC|SM|SR|ST|TB|TC|TD|F|N|P|Q|R|S|V|W|X)(?=\$|\d|\*|$|[,\s)+\-*/@^])/i;

// A line is read field by field: the label from the first column, the statement name, then the operands;
// whatever follows the operands after a blank is a remark.
const gpss = {
  name: "gpss",
  startState: () => ({ field: "label", operandsSeen: false, isFunction: false }),
  copyState: (state) => ({ ...state }),
  token(stream, state) {
    if (stream.sol()) {
      // the lines after a FUNCTION statement that begin with a number hold its points
      const afterFunction = state.isFunction || state.field === "points";
      state.field = afterFunction && /[-+.\d]/.test(stream.peek() || "") ? "points" : "label";
      state.isFunction = false;
      state.operandsSeen = false;
      if (state.field === "label" && stream.peek() === "*") {
        stream.skipToEnd();
        return "comment";
      }
    }
    if (stream.eatSpace()) {
      if (state.field === "label") state.field = "statement";
      else if (state.field === "statementDone") state.field = "operands";
      else if (state.field === "operands" && state.operandsSeen) state.field = "remark";
      return null;
    }
    switch (state.field) {
      case "remark":
        stream.skipToEnd();
        return "comment";
      case "points":
        if (stream.match(/^[-+]?(\d+(\.\d*)?|\.\d+)/)) return "number";
        stream.next();
        return "operator";
      case "label":
        stream.eatWhile(/\S/);
        return "labelName";
      case "statement": {
        const word = stream.match(/^\S+/)[0].toUpperCase();
        state.field = "statementDone";
        state.isFunction = word === "FUNCTION";
        return STATEMENTS.has(word) ? "keyword" : "invalid";
      }
    }
    state.field = "operands";
    state.operandsSeen = true;
    if (stream.match(/^(\d+(\.\d*)?|\.\d+)/)) return "number";
    if (stream.match(SNA)) return "variableName.special";
    if (stream.match(/^[A-Za-z][A-Za-z0-9]*/)) return "variableName";
    stream.next();
    return "operator";
  },
  languageData: { commentTokens: { line: "*" } },
};

export const gpssLanguage = StreamLanguage.define(gpss);
