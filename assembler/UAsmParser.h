// UAsmParser: reads GPSS statements into the assembled model, one routine per statement.
#pragma once

#include "UAsm.h"
#include "UAsmScanner.h"

/// Parses the statements of one assembly, from the scanner into the model.
class TParser {
public:
    TParser(TScanner& scanner, TAssembledModel& model) : s_(scanner), model_(model) {}

    /// Reads one statement (after any comment and blank lines) and stores it; false once stopped.
    bool AssembleStatement();

private:
    // words and numbers
    bool ReadWord();
    bool ReadInteger(std::int32_t& value);
    bool ReadLabelNumber();
    bool ReadParameterNumber(bool indirect, std::uint8_t& number);
    bool ReadFixedWord(int length, std::string& text);
    bool ReadConditionWord(std::string& word);
    bool ReadReal(double& value);
    bool SkipBlanks();

    // operands
    bool ReadSnaArgument(TEntityRef& ref);
    bool ReadValue(TOperand& op);
    bool ReadEntity(TOperand& op);
    bool ReadSnaOperand(TOperand& op);
    bool OperationBlank();
    bool BlankRequired();
    bool FindOrAdd(int symbolClass, const TEntityRef& ref, int error);

    // the statement frame
    bool SkipCommentsAndBlankLines();
    bool ReadLabelAndOperation();
    bool BuildStatement();
    bool AssignBlockNumber();
    bool AssembleBlock();
    bool AssembleDefinition();
    bool AssembleControl();

    // block statements
    bool AssembleAdvance();
    bool AssembleGenerate();
    bool AssembleTerminate();
    bool AssembleAssign();
    bool AssembleSingleEntity();
    bool AssembleGate();
    bool AssembleTest();
    bool AssembleLogic();
    bool AssembleLink();
    bool AssembleUnlink();
    bool AssembleTransfer();
    bool ReadExits();

    // definition and control statements
    bool RegisterDefinition();
    bool AssembleStorage();
    bool AssembleTable();
    bool AssembleFunction();
    bool ReadFunctionPoints(int n);
    bool AssembleVariable();
    bool CompileExpression();
    bool CompileTerm();
    bool CompileFactor();
    bool AddElement(const TExprElement& element);
    bool AssembleInitial();
    bool AssembleStart();
    bool AssembleClear();

    TStatement& Current() { return model_.Statements.back(); }
    static std::string OperandField(const std::string& line, int from, int to);
    TEntityRef NextBlock() const;

    TScanner& s_;
    TAssembledModel& model_;
    bool startSeen_ = false;     // set by the first START; later definitions may repeat a name

    // buffers of the statement being read
    std::int32_t labelNumber_ = 0;
    TName labelName_ = kBlankName;
    int statementType_ = 0;
    TName word_ = kBlankName;
    int wordClass_ = 0;          // statement type > 0, minus the SNA code < 0, 0 for a plain name
};
