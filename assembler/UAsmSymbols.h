// UAsmSymbols: the numbering pass after END: numbers for named entities, the symbol report, and the
// numbers written into the statements.
#pragma once

#include "UAsm.h"

/// Numbers every named entity, lists the names and resolves every reference by name. Returns true
/// when some name is defined nowhere; each such reference gets its own listing line.
bool NumberSymbols(TAssembledModel& model, TMSLst& listing);
