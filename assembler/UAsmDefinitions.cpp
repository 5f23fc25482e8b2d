// The definition statements (FUNCTION, INITIAL, STORAGE, TABLE, VARIABLE) and the control statements
// (CLEAR, END, RESET, SIMULATE, START).
#include "UAsmParser.h"

namespace {
constexpr int kMaxSavevalueNumber = 250;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The position of the entry with the same non-blank name or the same positive number; 0 when none.
template <typename Table>
int FindEntry(const Table& table, std::int32_t number, const TName& name)
{
    for (int i = 1; i <= table.Count(); ++i)
        if ((!IsBlankName(name) && table[i].Name == name) || (number > 0 && table[i].Number == number))
            return i;
    return 0;
}

template <typename Table>
bool AddDefinition(Table& table, std::int32_t number, const TName& name)
{
    if (table.Full() || number > table.Capacity())
        return false;
    typename std::remove_cvref_t<decltype(table[1])> entry;
    entry.Number = number;
    entry.Name = name;
    table.Add(std::move(entry));
    return true;
}
}  // namespace

bool TParser::AssembleDefinition()
{
    switch (statementType_) {
    case stFunction: return AssembleFunction();
    case stInitial: return AssembleInitial();
    case stStorage: return AssembleStorage();
    case stTable: return AssembleTable();
    case stVariable: return AssembleVariable();
    }
    return false;
}

bool TParser::AssembleControl()
{
    if (statementType_ == stStart)
        startSeen_ = true;
    if (labelNumber_ > 0 || !IsBlankName(labelName_))
        return s_.Fail(24);
    switch (statementType_) {
    case stStart: return AssembleStart();
    case stClear: return AssembleClear();
    case stEnd:
        if (s_.Ch != ' ')
            return s_.Fail(9);
        s_.Finish();
        return true;
    default:   // RESET, SIMULATE
        return s_.Ch == ' ' || s_.Fail(9);
    }
}

// The label names the entity; after START a known one is read again without a new entry.
bool TParser::RegisterDefinition()
{
    if (labelNumber_ == 0 && IsBlankName(labelName_))
        return s_.Fail(19);
    int duplicate = 0, full = 0, found = 0;
    bool added = true;
    switch (statementType_) {
    case stFunction:
        duplicate = 51, full = 50;
        found = FindEntry(model_.Functions, labelNumber_, labelName_);
        if (!found)
            added = AddDefinition(model_.Functions, labelNumber_, labelName_);
        break;
    case stVariable:
        duplicate = 56, full = 57;
        found = FindEntry(model_.Variables, labelNumber_, labelName_);
        if (!found)
            added = AddDefinition(model_.Variables, labelNumber_, labelName_);
        break;
    default: {
        int symbolClass = statementType_ == stStorage ? scStorage : scTable;
        duplicate = statementType_ == stStorage ? 42 : 48;
        full = statementType_ == stStorage ? 41 : 47;
        found = FindEntry(model_.Table(symbolClass), labelNumber_, labelName_);
        if (!found)
            added = AddDefinition(model_.Table(symbolClass), labelNumber_, labelName_);
        break;
    }
    }
    if (found && !startSeen_)
        return s_.Fail(duplicate);
    if (!added)
        return s_.Fail(full);
    return OperationBlank();
}

// STORAGE C  — C: the capacity
bool TParser::AssembleStorage()
{
    TStatement& st = Current();
    st.Operands[1].Kind = okConstant;
    return RegisterDefinition() && ReadInteger(st.Operands[1].Value);
}

// TABLE A,B,C,D  — A: the SNA tabulated, B: upper limit of the first class, C: class width, D: classes
bool TParser::AssembleTable()
{
    TStatement& st = Current();
    if (!RegisterDefinition() || !ReadValue(st.Operands[1]))
        return false;
    if (s_.Ch != ',')
        return s_.Fail(10);
    if (st.Operands[1].Kind != okSna)
        return s_.Fail(22);
    if (st.Operands[1].Arg.Indirect)
        return s_.Fail(49);
    for (int k = 2; k <= 4; ++k) {
        s_.NextChar();
        st.Operands[k].Kind = okConstant;
        if (!ReadInteger(st.Operands[k].Value))
            return false;
        if (k < 4 && s_.Ch != ',')
            return s_.Fail(10);
    }
    return BlankRequired();
}

// FUNCTION A,Tn  — A: the argument SNA, T: C continuous or D discrete, n: points on the next lines
bool TParser::AssembleFunction()
{
    TStatement& st = Current();
    if (!RegisterDefinition() || !ReadValue(st.Operands[1]))
        return false;
    if (st.Operands[1].Kind != okSna)
        return s_.Fail(23);
    if (st.Operands[1].Arg.Indirect)
        return s_.Fail(55);
    if (s_.Ch != ',')
        return s_.Fail(10);
    s_.NextChar();
    if (s_.Ch != 'C' && s_.Ch != 'D')
        return s_.Fail(52);
    bool continuous = s_.Ch == 'C';
    s_.NextChar();
    std::int32_t n = 0;
    if (!ReadInteger(n))
        return false;
    if (n > kMaxFunctionPoints)
        return s_.Fail(54);
    if (!BlankRequired())
        return false;
    st.Operands[2] = TOperand::Constant(continuous ? n : -n);
    return ReadFunctionPoints(n);
}

// points -> x,y { "/" x,y }, over as many lines as needed; a blank ends a line's points
bool TParser::ReadFunctionPoints(int n)
{
    // A repeated definition after START writes into the newest entry of the class; the statement keeps
    // its own copy, which is what its batch uses.
    TFunctionSymbol& entry = model_.Functions[model_.Functions.Count()];
    int k = 0;
    while (k < n && !s_.Stop) {
        s_.EchoLine("     ");
        s_.ReadSourceLine();
        s_.NextChar();
        if (!SkipBlanks())
            return false;
        do {
            TFunctionPoint p;
            if (!ReadReal(p.X))
                return false;
            if (s_.Ch != ',')
                return s_.Fail(10);
            s_.NextChar();
            if (!ReadReal(p.Y))
                return false;
            ++k;
            entry.Points[static_cast<size_t>(k)] = p;
            Current().Points.push_back(p);
            if (s_.Ch != ' ' && s_.Ch != '/')
                return s_.Fail(53);
            if (s_.Ch == '/' && k < n)
                s_.NextChar();
        } while (!s_.Stop && s_.Ch != ' ' && k < n);
    }
    return !s_.Stop;
}

// real -> ["-"] digits ["." digits]  |  ["-"] "." digits
bool TParser::ReadReal(double& value)
{
    bool negative = s_.Ch == '-';
    if (negative)
        s_.NextChar();
    if (s_.Stop)
        return false;
    if (!IsDigit(s_.Ch) && s_.Ch != '.')
        return s_.Fail(39);
    value = 0;
    while (!s_.Stop && IsDigit(s_.Ch)) {
        value = value * 10 + (s_.Ch - '0');
        s_.NextChar();
    }
    if (!s_.Stop && s_.Ch == '.') {
        s_.NextChar();
        double scale = 10;
        while (!s_.Stop && IsDigit(s_.Ch)) {
            value += (s_.Ch - '0') / scale;
            scale *= 10;
            s_.NextChar();
        }
    }
    if (negative)
        value = -value;
    return !s_.Stop;
}

// VARIABLE E  — E: an arithmetic expression of constants and SNAs, kept in postfix order
bool TParser::AssembleVariable()
{
    if (!RegisterDefinition() || !CompileExpression() || !BlankRequired())
        return false;
    Current().Operands[1] = TOperand::Constant(static_cast<std::int32_t>(Current().Elements.size()));
    return true;
}

// expression -> term { ("+" | "-") term }
bool TParser::CompileExpression()
{
    if (!CompileTerm())
        return false;
    while (!s_.Stop && (s_.Ch == '+' || s_.Ch == '-')) {
        TExprElement op;
        op.Operator = s_.Ch;
        s_.NextChar();
        if (!CompileTerm() || !AddElement(op))
            return false;
    }
    return true;
}

// term -> factor { ("*" | "/" | "@" | "^") factor }
bool TParser::CompileTerm()
{
    if (!CompileFactor())
        return false;
    while (!s_.Stop && (s_.Ch == '*' || s_.Ch == '/' || s_.Ch == '@' || s_.Ch == '^')) {
        TExprElement op;
        op.Operator = s_.Ch;
        s_.NextChar();
        if (!CompileFactor() || !AddElement(op))
            return false;
    }
    return true;
}

// factor -> "(" expression ")" | value
bool TParser::CompileFactor()
{
    if (s_.Ch == '(') {
        s_.NextChar();
        if (!CompileExpression())
            return false;
        if (s_.Ch != ')')
            return s_.Fail(58);
        s_.NextChar();
        return !s_.Stop;
    }
    TExprElement element;
    element.IsOperand = 1;
    return ReadValue(element.Operand) && AddElement(element);
}

bool TParser::AddElement(const TExprElement& element)
{
    std::vector<TExprElement>& elements = Current().Elements;
    if (elements.size() == kMaxExprElements)
        return s_.Fail(59);
    elements.push_back(element);
    // as with FUNCTION points, the newest entry of the class receives the elements
    model_.Variables[model_.Variables.Count()].Elements[elements.size()] = element;
    return true;
}

// INITIAL XR,V  — R: the savevalue, V: its initial value
bool TParser::AssembleInitial()
{
    TStatement& st = Current();
    if (labelNumber_ > 0 || !IsBlankName(labelName_))
        return s_.Fail(43);
    if (!OperationBlank())
        return false;
    if (s_.Ch != 'X')
        return s_.Fail(11);
    s_.NextChar();
    TOperand& a = st.Operands[1];
    a.Kind = okEntity;
    if (!ReadSnaArgument(a.Ref))
        return false;
    if (a.Ref.Indirect)
        return s_.Fail(21);
    if (s_.Ch != ',')
        return s_.Fail(10);
    TSymbolTable<TSymbolEntry>& savevalues = model_.Table(scSavevalue);
    if (FindEntry(savevalues, a.Ref.Number, a.Ref.Name)) {
        if (!startSeen_)
            return s_.Fail(42);
    } else if (!AddDefinition(savevalues, a.Ref.Number, a.Ref.Name)) {
        return s_.Fail(44);
    }
    s_.NextChar();
    bool negative = s_.Ch == '-';
    if (negative)
        s_.NextChar();
    std::int32_t value = 0;
    if (!ReadInteger(value) || !BlankRequired())
        return false;
    st.Operands[2] = TOperand::Constant(negative ? -value : value);
    return true;
}

// START A[,NP]  — A: the termination count, NP: no report
bool TParser::AssembleStart()
{
    TStatement& st = Current();
    if (!OperationBlank())
        return false;
    st.Operands[1].Kind = okConstant;
    if (!ReadInteger(st.Operands[1].Value))
        return false;
    if (s_.Ch == ' ') {
        st.Operands[2] = TOperand::Constant(1);
        return true;
    }
    s_.NextChar();
    std::string text;
    if (s_.Stop || !ReadFixedWord(3, text))
        return false;
    if (text != "NP ")
        return s_.Fail(23);
    st.Operands[2] = TOperand::Constant(0);
    return true;
}

// CLEAR [XR1[,XR2...]]  — up to five savevalues; the unused slots stay empty
bool TParser::AssembleClear()
{
    TStatement& st = Current();
    if (!OperationBlank())
        return false;
    for (int k = 1; k <= kOperandSlots; ++k) {
        TOperand& slot = st.Operands[k];
        slot = TOperand{};
        slot.Kind = okEntity;
        if (s_.Ch == ' ')
            continue;
        if (s_.Ch != 'X')
            return s_.Fail(11);
        s_.NextChar();
        if (!ReadSnaArgument(slot.Ref))
            return false;
        if (slot.Ref.Indirect)
            return s_.Fail(25);
        if (IsBlankName(slot.Ref.Name) && slot.Ref.Number > kMaxSavevalueNumber)
            return s_.Fail(26);
        if (s_.Ch != ' ' && s_.Ch != ',')
            return s_.Fail(12);
        if (s_.Ch == ',') {
            s_.NextChar();
            if (s_.Ch == ' ')
                return s_.Fail(9);
        }
    }
    return true;
}
