// USimulatorBlocks: what the block routines share, and the resource and statistics blocks.
#pragma once

#include "USimulatorEngine.h"

#include <array>

using TOperandValues = std::array<double, kBlockOperands + 1>;   ///< [1..5]

/// Every operand of the block, in slot order, as reals.
TOperandValues EvaluateBlockOperands(TRunState& run, const TBlock& block);
/// The operand of a block type that has just one.
inline double OnlyOperand(TRunState& run, const TBlock& block)
{
    return EvaluateOperand(run, block.Operands[1]);
}
/// The transaction enters block k and will try k + 1 next.
inline void Accept(TTransaction& x, std::int32_t k)
{
    x.CurrentBlock = k;
    x.NextBlock = k + 1;
}

// The routines of the facility, storage, queue, user chain and table blocks.
void BlockSeize(TRunState& run, TBlock& block, std::int32_t k);
void BlockRelease(TRunState& run, TBlock& block, std::int32_t k);
void BlockEnter(TRunState& run, TBlock& block, std::int32_t k);
void BlockLeave(TRunState& run, TBlock& block, std::int32_t k);
void BlockQueue(TRunState& run, TBlock& block, std::int32_t k);
void BlockDepart(TRunState& run, TBlock& block, std::int32_t k);
void BlockLink(TRunState& run, TBlock& block, std::int32_t k);
void BlockUnlink(TRunState& run, TBlock& block, std::int32_t k);
void BlockTabulate(TRunState& run, TBlock& block, std::int32_t k);
