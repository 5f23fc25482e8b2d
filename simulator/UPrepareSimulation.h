// UPrepareSimulation: turns the statement table into run-time entities, one batch at a time.
#pragma once

#include "USimulator.h"

#include <cstdint>

/// Operands decoded for each block type, indexed by statement type code (0 for the others).
int BlockOperandCount(int statementType);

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
