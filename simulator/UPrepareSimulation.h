// UPrepareSimulation: turns the statement table into run-time entities, one batch at a time.
#pragma once

#include "USimulator.h"

#include <array>
#include <cstdint>

// Operands decoded per block type, by statement type code.  ORDER STATEMENTS
inline constexpr std::array<int, kStatementTypeCount + 1> kBlockOperandCount = {
    0,
    2, 3, 0, 1, 0, 1, 0, 3, 5,   // ADVANCE ASSIGN CLEAR DEPART END ENTER FUNCTION GATE GENERATE
    0, 1, 2, 2, 0, 1, 1, 0, 3,   // INITIAL LEAVE LINK LOGIC MARK QUEUE RELEASE RESET SAVEVALUE
    1, 0, 0, 0, 0, 1, 1, 4, 3,   // SEIZE SIMULATE START STORAGE TABLE TABULATE TERMINATE TEST TRANSFER
    4, 0,                        // UNLINK VARIABLE
};
/// Operands decoded for each block type, indexed by statement type code (0 for the others).
inline int BlockOperandCount(int statementType)
{
    return statementType >= 1 && statementType <= kStatementTypeCount ? kBlockOperandCount[statementType] : 0;
}

/// Prepares the statements after the cursor up to a START that gives a positive count, END, an
/// error or the end of the table.
void PrepareBatch(TRunState& run);
/// Decodes the current statement's next operand slot into target; an omitted slot leaves it.
void DecodeOperand(TRunState& run, TBlockOperand& target);
/// Decodes one statement operand into target by the rules of DecodeOperand.
void DecodeStatementOperand(const TOperand& source, TBlockOperand& target);

void PrepareBlock(TRunState& run, std::int32_t number);
void DefineFunction(TRunState& run, std::int32_t number);
void DefineInitial(TRunState& run);
void DefineStorage(TRunState& run, std::int32_t number);
void DefineTable(TRunState& run, std::int32_t number);
void DefineVariable(TRunState& run, std::int32_t number);
/// RESET: future times shifted, waiting transactions moved to time 1, pending arrivals dropped.
void ResetRun(TRunState& run);
/// CLEAR: RESET, then every transaction discarded and the entities emptied.
void ClearRun(TRunState& run);
