// The statement parser: words, numbers, operands, the statement frame and the 19 block statements.
#include "UAsmParser.h"

#include <algorithm>

namespace {
constexpr std::int32_t kNoLimit = 2147483647;   // GENERATE's default limit and UNLINK's ALL
constexpr int kMaxParameter = 25;
constexpr int kMaxEntityNumber = 50;
constexpr int kMaxLogicNumber = 250;
constexpr int kMaxBlockNumber = 1500;

bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// What may follow an SNA name: its argument, or for MP and PR a character that is left alone.
bool StartsSnaArgument(char c) { return c == '$' || c == '*' || (c >= '1' && c <= '9'); }

// The name tables are sorted (their order is checked where they are defined); code 0 is no name.
// std::lower_bound rather than std::ranges': the web build's library has no ranges algorithms yet.
int FindStatementName(const TName& word)
{
    // a name compares as the word was read: cut or filled with blanks to the word's length
    const auto before = [](const TStatementInfo& info, const TName& key) { return MakeName(info.Name) < key; };
    const auto it = std::lower_bound(kStatementInfo.begin() + 1, kStatementInfo.end(), word, before);
    return it != kStatementInfo.end() && MakeName(it->Name) == word ? static_cast<int>(it - kStatementInfo.begin()) : 0;
}

int FindSnaName(char first, char second)
{
    const char chars[2] = {first, second};
    const std::string_view key(chars, 2);
    const auto before = [](const TSnaInfo& info, std::string_view name) { return std::string_view(info.Name) < name; };
    const auto it = std::lower_bound(kSnaInfo.begin() + 1, kSnaInfo.end(), key, before);
    return it != kSnaInfo.end() && std::string_view(it->Name) == key ? static_cast<int>(it - kSnaInfo.begin()) : 0;
}

bool TakesNoArgument(int snaCode) { return kSnaInfo[snaCode].Class == kNoArgument; }

// Also true for an empty reference, whose number 0 passes the upper limits.
bool IsDirectByNumber(const TOperand& op)
{
    return op.Kind == okEntity && !op.Ref.Indirect && IsBlankName(op.Ref.Name);
}

// Stands for "no exit": the kind is entity, but number 0 and a blank name make IsEmpty() true,
// unlike a slot left as okOmitted.
TOperand EmptyReference()
{
    TOperand op;
    op.Kind = okEntity;
    return op;
}
}  // namespace

// ---- words and numbers

// word -> letter letter letter {letter | digit}  |  SNA name followed by "$", "*" or 1..9
bool TParser::ReadWord()
{
    if (!IsLetter(s_.Ch))
        return s_.Fail(15);
    word_ = kBlankName;
    // wordClass_ tells the callers what was read: a positive statement type code, a negated SNA
    // code, or 0 for a plain name.
    wordClass_ = 0;
    char first = s_.Ch;
    s_.NextChar();
    if (s_.Stop)
        return false;
    if (IsLetter(s_.Ch)) {
        char second = s_.Ch;
        s_.NextChar();
        if (s_.Stop)
            return false;
        // The third character decides. Three letters in a row begin a name or a statement word;
        // two letters and then $, * or 1 to 9 are an SNA. FN2 is thus SNA FN, with the scan left
        // on the 2 for ReadSnaArgument.
        if (IsLetter(s_.Ch)) {
            word_[0] = first;
            word_[1] = second;
            size_t length = 2;
            while (!s_.Stop && (IsLetter(s_.Ch) || IsDigit(s_.Ch))) {
                if (length == word_.size())
                    return s_.Fail(8);
                word_[length++] = s_.Ch;
                s_.NextChar();
                if (s_.Stop)
                    return false;
            }
            wordClass_ = FindStatementName(word_);
            return true;
        }
        if (!StartsSnaArgument(s_.Ch))
            return s_.Fail(13);
        word_[0] = first;
        word_[1] = second;
        wordClass_ = -FindSnaName(first, second);
        return true;
    }
    if (!StartsSnaArgument(s_.Ch))
        return s_.Fail(13);
    word_[0] = first;
    // C1 and M1 contain their digit, so the 1 is taken into the name. In Q1 the second character
    // stays blank, "Q " is looked up and the 1 remains as the argument.
    if ((first == 'C' || first == 'M') && s_.Ch == '1') {
        word_[1] = '1';
        s_.NextChar();
        if (s_.Stop)
            return false;
    }
    wordClass_ = -FindSnaName(word_[0], word_[1]);
    return true;
}

bool TParser::ReadInteger(std::int32_t& value)
{
    if (!IsDigit(s_.Ch))
        return s_.Fail(20);
    value = 0;
    for (int digits = 0; !s_.Stop && IsDigit(s_.Ch); ++digits) {
        // Nine digits at most, leading zeros included: 999999999 fits into 32 bits, whereas a
        // tenth digit could overflow.
        if (digits == 9)
            return s_.Fail(16);
        value = value * 10 + (s_.Ch - '0');
        s_.NextChar();
    }
    return !s_.Stop;
}

// Takes up to three digits and needs a blank behind them. The code that tests labelNumber_ treats
// 0 as no label number.
bool TParser::ReadLabelNumber()
{
    if (!IsDigit(s_.Ch))
        return s_.Fail(20);
    labelNumber_ = 0;
    for (int digits = 0; !s_.Stop && IsDigit(s_.Ch); ++digits) {
        if (digits == 3)
            return s_.Fail(5);
        labelNumber_ = labelNumber_ * 10 + (s_.Ch - '0');
        s_.NextChar();
    }
    if (s_.Stop)
        return false;
    return s_.Ch == ' ' || s_.Fail(9);
}

// The whole run of digits is read before the range is checked.
bool TParser::ReadParameterNumber(bool indirect, std::uint8_t& number)
{
    if (!IsDigit(s_.Ch))
        return s_.Fail(20);
    int value = 0;
    while (!s_.Stop && IsDigit(s_.Ch)) {
        value = std::min(value * 10 + (s_.Ch - '0'), 1000);
        s_.NextChar();
    }
    if (s_.Stop)
        return false;
    if (value > kMaxParameter || (indirect && value == 0))
        return s_.Fail(6);
    number = static_cast<std::uint8_t>(value);
    return true;
}

// A fixed word is read to its full length before it is compared, so the scan ends on its last character.
bool TParser::ReadFixedWord(int length, std::string& text)
{
    // The current character is already the first of the word, so length 3 moves the scan two
    // characters on.
    text.assign(1, s_.Ch);
    for (int i = 1; i < length; ++i) {
        s_.NextChar();
        if (s_.Stop)
            return false;
        text.push_back(s_.Ch);
    }
    return true;
}

// The condition of GATE, the relation of TEST, the mode of LOGIC: a run of letters and a blank.
bool TParser::ReadConditionWord(std::string& word)
{
    word.clear();
    while (!s_.Stop && IsLetter(s_.Ch)) {
        if (word.size() == 11)
            return s_.Fail(3);
        word.push_back(s_.Ch);
        s_.NextChar();
    }
    if (s_.Stop)
        return false;
    return s_.Ch == ' ' || s_.Fail(9);
}

bool TParser::SkipBlanks()
{
    while (!s_.Stop && s_.Ch == ' ')
        s_.NextChar();
    return !s_.Stop;
}

// ---- operands

// argument -> integer | "*" parameter | "$" name
bool TParser::ReadSnaArgument(TEntityRef& ref)
{
    ref = TEntityRef{};
    if (IsDigit(s_.Ch))
        return ReadInteger(ref.Number);
    if (s_.Ch == '*') {
        s_.NextChar();
        // For *3 this gives Indirect 1 and ParamNo 3, while Number stays 0 and Name blank, because
        // the entity is known only when the parameter has a value.
        ref.Indirect = 1;
        return ReadParameterNumber(true, ref.ParamNo);
    }
    if (s_.Ch == '$') {
        s_.NextChar();
        if (!ReadWord())
            return false;
        if (wordClass_ != 0)
            return s_.Fail(21);
        ref.Name = word_;
        return true;
    }
    return s_.Fail(21);
}

// The word just read is an SNA name: read its argument, if it takes one.
bool TParser::ReadSnaOperand(TOperand& op)
{
    op = TOperand{};
    op.Kind = okSna;
    op.SnaCode = static_cast<std::uint8_t>(-wordClass_);
    if (TakesNoArgument(op.SnaCode))
        return true;
    return ReadSnaArgument(op.Arg);
}

// value -> integer | SNA; a blank or a comma leaves it omitted
bool TParser::ReadValue(TOperand& op)
{
    op = TOperand{};
    // An omitted operand is a success and leaves the scan where it is. The caller must test for
    // okOmitted and either fail or store a default.
    if (s_.Ch == ' ' || s_.Ch == ',')
        return true;
    if (IsDigit(s_.Ch)) {
        op.Kind = okConstant;
        return ReadInteger(op.Value);
    }
    if (s_.Ch == '*')
        return s_.Fail(23);
    if (!IsLetter(s_.Ch))
        return s_.Fail(18);
    if (!ReadWord())
        return false;
    // Zero is refused as well: a bare name is no value, whereas ReadEntity accepts one.
    if (wordClass_ >= 0)
        return s_.Fail(22);
    return ReadSnaOperand(op);
}

// entity -> integer | "*" parameter | name | SNA; a blank or a comma leaves it omitted
bool TParser::ReadEntity(TOperand& op)
{
    op = TOperand{};
    if (s_.Ch == ' ' || s_.Ch == ',')
        return true;
    if (IsDigit(s_.Ch)) {
        op.Kind = okEntity;
        return ReadInteger(op.Ref.Number);
    }
    if (s_.Ch == '*') {
        op.Kind = okEntity;
        op.Ref.Indirect = 1;
        s_.NextChar();
        return ReadParameterNumber(true, op.Ref.ParamNo);
    }
    if (!IsLetter(s_.Ch))
        return s_.Fail(18);
    if (!ReadWord())
        return false;
    if (wordClass_ > 0)
        return s_.Fail(21);
    if (wordClass_ < 0)
        return ReadSnaOperand(op);
    op.Kind = okEntity;
    op.Ref.Name = word_;
    return true;
}

// Exactly one blank follows the operation word; the operand field starts after it.
bool TParser::OperationBlank()
{
    if (s_.Ch != ' ')
        return s_.Fail(9);
    // Only one blank is skipped, so a second one reads as an omitted operand: ADVANCE with two
    // blanks before its 5 fails with error 27.
    s_.NextChar();
    return !s_.Stop;
}

bool TParser::BlankRequired() { return s_.Ch == ' ' || s_.Fail(9); }

// An entry matches by the same non-blank name or by the same positive number.
bool TParser::FindOrAdd(int symbolClass, const TEntityRef& ref, int error)
{
    TSymbolTable<TSymbolEntry>& table = model_.Table(symbolClass);
    for (int i = 1; i <= table.Count(); ++i) {
        const TSymbolEntry& e = table[i];
        if ((!IsBlankName(ref.Name) && e.Name == ref.Name) || (ref.Number > 0 && e.Number == ref.Number))
            return true;
    }
    if (table.Full())
        return s_.Fail(error);
    // A reference by name enters with number 0 and waits for the numbering pass.
    table.Add(TSymbolEntry{ref.Number, ref.Name});
    return true;
}

// Needs the current statement to be pushed and numbered already, which BuildStatement sees to by
// calling AssignBlockNumber before AssembleBlock. In block 7 it yields 8, whether or not a block 8
// ever follows.
TEntityRef TParser::NextBlock() const
{
    TEntityRef ref;
    ref.Number = model_.Statements.back().Number + 1;
    return ref;
}

// ---- the statement frame

bool TParser::SkipCommentsAndBlankLines()
{
    s_.NextChar();
    while (!s_.Stop) {
        // An asterisk makes a comment only in the first position; after leading blanks it reaches
        // ReadLabelAndOperation and fails with error 18.
        if (s_.Pos == 1 && s_.Ch == '*') {
            s_.EchoLine("");
        } else if (s_.Ch == ' ') {
            s_.NextChar();
            // Blanks that run as far as this position mean a blank line; anywhere before it, the
            // loop goes on with the same line.
            if (s_.Stop || s_.Pos != s_.PaddedLength() - 1)
                continue;
            s_.EndListingLine();
        } else {
            return true;
        }
        s_.ReadSourceLine();
        s_.NextChar();
    }
    return false;
}

// statement -> [label] operation [operands]
bool TParser::ReadLabelAndOperation()
{
    labelNumber_ = 0;
    labelName_ = kBlankName;
    statementType_ = 0;
    if (IsDigit(s_.Ch)) {
        if (!ReadLabelNumber() || !SkipBlanks())
            return false;
        if (!IsLetter(s_.Ch))
            return s_.Fail(15);
        if (!ReadWord())
            return false;
    } else if (IsLetter(s_.Ch)) {
        if (!ReadWord())
            return false;
        if (wordClass_ < 0)
            return s_.Fail(17);
        // A plain name is the label, and the operation must follow. A statement name is itself the
        // operation: in QUEUE 1 the first word gives class 15 and the label stays blank.
        if (wordClass_ == 0) {
            labelName_ = word_;
            if (s_.Ch != ' ')
                return s_.Fail(9);
            if (!SkipBlanks())
                return false;
            if (!IsLetter(s_.Ch))
                return s_.Fail(15);
            if (!ReadWord())
                return false;
        }
    } else {
        return s_.Fail(18);
    }
    if (wordClass_ <= 0)
        return s_.Fail(17);
    statementType_ = wordClass_;
    return true;
}

bool TParser::AssembleStatement()
{
    if (!SkipCommentsAndBlankLines() || !ReadLabelAndOperation())
        return false;
    return BuildStatement();
}

bool TParser::BuildStatement()
{
    if (model_.StatementCount() + 1 > kMaxStatements)
        return s_.Fail(35);
    TStatement st;
    st.StatementType = statementType_;
    st.Label = labelName_;
    st.SourceLine = s_.LineNumber();
    const int operandsFrom = s_.Pos;   // the blank after the operation word
    model_.Statements.push_back(std::move(st));
    bool ok;
    switch (kStatementInfo[statementType_].Kind) {
    case skDefinition:
        Current().Kind = skDefinition;
        Current().Number = labelNumber_;
        ok = AssembleDefinition();
        break;
    case skControl:
        Current().Kind = skControl;
        Current().Number = labelNumber_;
        ok = AssembleControl();
        break;
    default:
        ok = AssignBlockNumber() && AssembleBlock();
        break;
    }
    if (!s_.ErrorReported) {
        Current().OperandText = OperandField(s_.Line(), operandsFrom, s_.Pos);
        s_.EchoLine(Current().Kind == skBlock ? Field4(Current().Number) + "  " : "     ");
    }
    return ok && !s_.ErrorReported;
}

// The text between the operation word and where the operands' scan stopped, without the blanks around it.
std::string TParser::OperandField(const std::string& line, int from, int to)
{
    size_t begin = static_cast<size_t>(std::max(from, 1) - 1);
    size_t end = std::min(static_cast<size_t>(std::max(to, 1) - 1), line.size());
    if (begin >= end)
        return {};
    std::string text = line.substr(begin, end - begin);
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A block label names one block; after START a repeated label means that same block again.
bool TParser::AssignBlockNumber()
{
    TStatement& st = Current();
    st.Kind = skBlock;
    TSymbolTable<TSymbolEntry>& blocks = model_.Blocks;
    if (!IsBlankName(labelName_)) {
        for (int i = 1; i <= blocks.Count(); ++i) {
            if (blocks[i].Name == labelName_) {
                if (!startSeen_)
                    return s_.Fail(34);
                // Entry i labels block i, so the position is the block number. No entry is added,
                // and the numbering of new blocks goes on unaffected.
                st.Number = i;
                return true;
            }
        }
    }
    if (labelNumber_ > 0)
        return s_.Fail(33);
    // The count plus one and the position that Add returns are the same: after 4 blocks both are
    // 5. Full() needs no test, as a statement adds at most one block and both kMaxStatements and
    // the table's capacity are 1500.
    st.Number = blocks.Add(TSymbolEntry{blocks.Count() + 1, labelName_});
    return true;
}

bool TParser::AssembleBlock()
{
    switch (statementType_) {
    case stAdvance: return AssembleAdvance();
    case stGenerate: return AssembleGenerate();
    case stTerminate: return AssembleTerminate();
    case stAssign:
    case stSavevalue: return AssembleAssign();
    case stDepart:
    case stEnter:
    case stLeave:
    case stQueue:
    case stRelease:
    case stSeize:
    case stTabulate: return AssembleSingleEntity();
    case stMark: return s_.Ch == ' ' || s_.Fail(9);
    case stGate: return AssembleGate();
    case stTest: return AssembleTest();
    case stLogic: return AssembleLogic();
    case stLink: return AssembleLink();
    case stUnlink: return AssembleUnlink();
    case stTransfer: return AssembleTransfer();
    }
    return false;
}

// ---- block statements

// ADVANCE A,B  — A: mean time, B: spread (0 when omitted)
bool TParser::AssembleAdvance()
{
    TStatement& st = Current();
    if (!OperationBlank() || !ReadValue(st.Operands[1]))
        return false;
    if (st.Operands[1].Kind == okOmitted)
        return s_.Fail(27);
    if (s_.Ch == ',') {
        s_.NextChar();
        // A comma promises an operand: "ADVANCE 5," with nothing behind it fails, while "ADVANCE
        // 5" alone gets spread 0 below.
        if (s_.Ch == ' ')
            return s_.Fail(9);
    }
    if (!ReadValue(st.Operands[2]))
        return false;
    if (st.Operands[2].Kind == okOmitted)
        st.Operands[2] = TOperand::Constant(0);
    return s_.Ch != ',' || s_.Fail(9);
}

// GENERATE A,B,C,D,E  — mean, spread, offset, limit, priority
bool TParser::AssembleGenerate()
{
    static constexpr std::int32_t kDefaults[] = {0, 0, 0, 0, kNoLimit, 0};
    TStatement& st = Current();
    if (!OperationBlank())
        return false;
    for (int k = 1; k <= 5; ++k) {
        TOperand& op = st.Operands[k];
        if (!ReadValue(op))
            return false;
        if (op.Kind == okOmitted) {
            if (k == 1)
                return s_.Fail(27);
            op = TOperand::Constant(kDefaults[k]);
        }
        if (op.Kind == okSna && op.Arg.Indirect)
            return s_.Fail(28);
        if (k == 5 && op.Kind == okConstant && op.Value > 127)
            return s_.Fail(32);
        if (s_.Ch == ',') {
            if (k == 5)
                return s_.Fail(9);
            s_.NextChar();
            if (s_.Ch == ' ')
                return s_.Fail(9);
        }
    }
    return true;
}

// TERMINATE A  — A: how much the termination count goes down (0 when omitted)
bool TParser::AssembleTerminate()
{
    TStatement& st = Current();
    if (!OperationBlank() || !ReadValue(st.Operands[1]))
        return false;
    if (st.Operands[1].Kind == okOmitted)
        st.Operands[1] = TOperand::Constant(0);
    return BlankRequired();
}

// ASSIGN A[+|-],B  and  SAVEVALUE A[+|-],B  — A: parameter or savevalue, B: value
bool TParser::AssembleAssign()
{
    TStatement& st = Current();
    if (!OperationBlank() || !ReadEntity(st.Operands[1]))
        return false;
    const TOperand& a = st.Operands[1];
    // For ASSIGN, a first operand of *3, a name or 0 fails with error 30. SAVEVALUE skips this
    // test.
    if (statementType_ == stAssign && a.Kind == okEntity &&
        (a.Ref.Indirect || !IsBlankName(a.Ref.Name) || a.Ref.Number == 0))
        return s_.Fail(30);
    int mode = 0;
    if (s_.Ch == '+' || s_.Ch == '-') {
        // A plus gives mode 1, a minus -1 and neither leaves 0, so ASSIGN 3+,5 fills its slots
        // with 3, 1 and 5.
        mode = s_.Ch == '+' ? 1 : -1;
        s_.NextChar();
        if (s_.Ch != ',')
            return s_.Fail(10);
    } else if (s_.Ch != ',') {
        return s_.Fail(23);
    }
    st.Operands[2] = TOperand::Constant(mode);
    s_.NextChar();
    if (!ReadValue(st.Operands[3]))
        return false;
    if (st.Operands[3].Kind == okOmitted)
        return s_.Fail(27);
    return BlankRequired();
}

// DEPART A, ENTER A, LEAVE A, QUEUE A, RELEASE A, SEIZE A, TABULATE A  — A: the entity
bool TParser::AssembleSingleEntity()
{
    int error = 0, symbolClass = 0;
    switch (statementType_) {
    case stDepart: error = 29; break;
    case stQueue: error = 29; symbolClass = scQueue; break;
    case stEnter:
    case stLeave: error = 41; break;
    case stRelease: error = 31; break;
    case stSeize: error = 31; symbolClass = scFacility; break;
    case stTabulate: error = 47; break;
    }
    TStatement& st = Current();
    TOperand& a = st.Operands[1];
    if (!OperationBlank() || !ReadEntity(a))
        return false;
    if (a.Kind == okOmitted)
        return s_.Fail(27);
    if (!BlankRequired())
        return false;
    if (IsDirectByNumber(a) && a.Ref.Number > kMaxEntityNumber)
        return s_.Fail(error);
    if (symbolClass != 0 && a.Kind == okEntity && !a.Ref.Indirect)
        return FindOrAdd(symbolClass, a.Ref, error);
    return true;
}

// The alternate exit of GATE and TEST: nothing, or a comma and a block.
bool TParser::ReadExits()
{
    TStatement& st = Current();
    TOperand& exit = st.Operands[kStatementInfo[statementType_].Slots];
    if (s_.Ch == ' ') {
        exit = EmptyReference();
        return true;
    }
    if (s_.Ch != ',')
        return s_.Fail(10);
    s_.NextChar();
    if (!ReadEntity(exit))
        return false;
    if (exit.Kind == okOmitted)
        exit = EmptyReference();
    if (IsDirectByNumber(exit) && exit.Ref.Number > kMaxBlockNumber)
        return s_.Fail(7);
    return BlankRequired();
}

// GATE X A[,B]  — X: LR LS SE SF SNE SNF NU U, A: switch, storage or facility, B: alternate exit
bool TParser::AssembleGate()
{
    static constexpr const char* Conditions[] = {"LR", "LS", "SE", "SF", "SNE", "SNF", "NU", "U"};
    TStatement& st = Current();
    std::string word;
    if (!OperationBlank() || !ReadConditionWord(word))
        return false;
    auto it = std::find(std::begin(Conditions), std::end(Conditions), word);
    if (it == std::end(Conditions))
        return s_.Fail(36);
    // The position in Conditions plus one is the stored code, for example 5 for SNE, so reordering
    // the list would change what the model means.
    st.Operands[1] = TOperand::Constant(static_cast<std::int32_t>(it - std::begin(Conditions)) + 1);
    s_.NextChar();
    return ReadEntity(st.Operands[2]) && ReadExits();
}

// TEST R A,B[,C]  — R: G GE E NE L LE, A and B: the values compared, C: alternate exit
bool TParser::AssembleTest()
{
    static constexpr const char* Relations[] = {"G", "GE", "E", "NE", "L", "LE"};
    TStatement& st = Current();
    std::string word;
    if (!OperationBlank() || !ReadConditionWord(word))
        return false;
    auto it = std::find(std::begin(Relations), std::end(Relations), word);
    if (it == std::end(Relations))
        return s_.Fail(36);
    st.Operands[1] = TOperand::Constant(static_cast<std::int32_t>(it - std::begin(Relations)) + 1);
    s_.NextChar();
    if (!ReadValue(st.Operands[2]))
        return false;
    // Both operands are required, but a missing comma is reported first: "TEST E 5" gives error
    // 10, "TEST E ,5" error 27.
    if (s_.Ch != ',')
        return s_.Fail(10);
    if (st.Operands[2].Kind == okOmitted)
        return s_.Fail(27);
    s_.NextChar();
    if (!ReadValue(st.Operands[3]))
        return false;
    if (st.Operands[3].Kind == okOmitted)
        return s_.Fail(27);
    return ReadExits();
}

// LOGIC X A  — X: R S I, A: the logic switch
bool TParser::AssembleLogic()
{
    static constexpr const char* Modes[] = {"R", "S", "I"};
    TStatement& st = Current();
    std::string word;
    if (!OperationBlank() || !ReadConditionWord(word))
        return false;
    auto it = std::find(std::begin(Modes), std::end(Modes), word);
    if (it == std::end(Modes))
        return s_.Fail(36);
    st.Operands[1] = TOperand::Constant(static_cast<std::int32_t>(it - std::begin(Modes)) + 1);
    s_.NextChar();
    TOperand& a = st.Operands[2];
    if (!ReadEntity(a) || !BlankRequired())
        return false;
    if (a.Kind == okOmitted)
        return s_.Fail(21);
    if (IsDirectByNumber(a) && a.Ref.Number > kMaxLogicNumber)
        return s_.Fail(46);
    if (a.Kind == okEntity && !a.Ref.Indirect)
        return FindOrAdd(scLogic, a.Ref, 46);
    return true;
}

// LINK A,B  — A: user chain, B: FIFO, LIFO or the parameter that orders the chain
bool TParser::AssembleLink()
{
    TStatement& st = Current();
    TOperand& a = st.Operands[1];
    if (!OperationBlank() || !ReadEntity(a))
        return false;
    if (IsDirectByNumber(a) && a.Ref.Number > kMaxEntityNumber)
        return s_.Fail(40);
    if (a.Kind == okEntity && !a.Ref.Indirect && !FindOrAdd(scChains, a.Ref, 40))
        return false;
    if (s_.Ch != ',')
        return s_.Fail(10);
    s_.NextChar();
    if (s_.Stop)
        return false;
    if (s_.Ch == 'F' || s_.Ch == 'L') {
        std::string text;
        if (!ReadFixedWord(5, text))
            return false;
        if (text != "FIFO " && text != "LIFO ")
            return s_.Fail(37);
        st.Operands[2] = TOperand::Constant(text[0] == 'F' ? 51 : 52);
        return true;
    }
    if (s_.Ch == 'P')
        s_.NextChar();
    else if (!IsDigit(s_.Ch))
        return s_.Fail(37);
    std::uint8_t parameter = 0;
    if (!ReadParameterNumber(false, parameter))
        return false;
    st.Operands[2] = TOperand::Constant(parameter);
    return true;
}

// UNLINK A,B,C[,D]  — A: user chain, B: where the unlinked go, C: how many (or ALL), D: exit when none
bool TParser::AssembleUnlink()
{
    TStatement& st = Current();
    if (!OperationBlank())
        return false;
    if (s_.Ch == ' ' || s_.Ch == ',')
        return s_.Fail(27);
    TOperand& a = st.Operands[1];
    if (!ReadEntity(a))
        return false;
    if (IsDirectByNumber(a) && a.Ref.Number > kMaxEntityNumber)
        return s_.Fail(40);
    if (s_.Ch != ',')
        return s_.Fail(10);
    s_.NextChar();
    if (s_.Ch == ' ' || s_.Ch == ',')
        return s_.Fail(27);
    TOperand& b = st.Operands[2];
    if (!ReadEntity(b))
        return false;
    if (IsDirectByNumber(b) && b.Ref.Number > kMaxBlockNumber)
        return s_.Fail(7);
    if (s_.Ch != ',')
        return s_.Fail(10);
    s_.NextChar();
    if (s_.Stop)
        return false;
    if (IsDigit(s_.Ch)) {
        st.Operands[3].Kind = okConstant;
        if (!ReadInteger(st.Operands[3].Value))
            return false;
    } else {
        std::string text;
        if (!ReadFixedWord(3, text))
            return false;
        if (text != "ALL")
            return s_.Fail(38);
        st.Operands[3] = TOperand::Constant(kNoLimit);
        s_.NextChar();
    }
    TOperand& d = st.Operands[4];
    if (s_.Ch == ' ') {
        d = EmptyReference();
        d.Ref = NextBlock();
        return true;
    }
    if (s_.Ch != ',')
        return s_.Fail(12);
    s_.NextChar();
    if (!ReadEntity(d))
        return false;
    if (d.Kind == okOmitted) {
        d = EmptyReference();
        d.Ref = NextBlock();
    }
    if (IsDirectByNumber(d) && d.Ref.Number > kMaxBlockNumber)
        return s_.Fail(7);
    return BlankRequired();
}

// TRANSFER [M],A[,B]  — M: blank (unconditional), .fraction or BOTH; A and B: the exits
bool TParser::AssembleTransfer()
{
    TStatement& st = Current();
    if (!OperationBlank())
        return false;
    if (s_.Ch == ',') {
        // Slot 1 holds 0 for the unconditional form, and slot 3 is empty because there is no
        // second exit.
        st.Operands[1] = TOperand::Constant(0);
        s_.NextChar();
        if (!ReadEntity(st.Operands[2]) || !BlankRequired())
            return false;
        st.Operands[3] = EmptyReference();
        return true;
    }
    if (s_.Ch == '.') {
        s_.NextChar();
        if (!IsDigit(s_.Ch))
            return s_.Fail(20);
        // thousandths: only the first three digits count
        std::int32_t value = 0, weight = 100;
        while (!s_.Stop && IsDigit(s_.Ch)) {
            // For .25 this adds 200 and 50 to give 250. From the fourth digit on the weight is 0,
            // so .1234 gives 123.
            value += (s_.Ch - '0') * weight;
            weight /= 10;
            s_.NextChar();
        }
        if (s_.Stop)
            return false;
        if (s_.Ch != ',')
            return s_.Fail(10);
        st.Operands[1] = TOperand::Constant(value);
    } else if (s_.Ch == 'B') {
        std::string text;
        if (!ReadFixedWord(5, text))
            return false;
        if (text != "BOTH,")
            return s_.Fail(23);
        // 1000 is one more than the largest fraction, 999, so BOTH can't be mistaken for one.
        st.Operands[1] = TOperand::Constant(1000);
    } else {
        return s_.Fail(23);
    }
    // Both branches leave the scan on a comma: the fraction stops there, and the fixed text
    // "BOTH," includes it.
    s_.NextChar();
    for (int k = 2; k <= 3; ++k) {
        TOperand& exit = st.Operands[k];
        if (!ReadEntity(exit))
            return false;
        // A missing exit on either side becomes the next block: in block 4, TRANSFER .3,OUT stores
        // OUT in slot 2 and block 5 in slot 3.
        if (exit.Kind == okOmitted) {
            exit = EmptyReference();
            exit.Ref = NextBlock();
        }
        // Only the first exit may be followed by a comma; one after the second is left for
        // BlankRequired, which fails with error 9.
        if (k == 2 && s_.Ch == ',') {
            s_.NextChar();
            if (s_.Ch == ' ')
                return s_.Fail(14);
        }
    }
    return BlankRequired();
}
