#pragma once
// The engine's state as JSON, for batch runs and tests: the mode fields, the
// play flags, every non-zero variable by operand code, and what each
// subsystem shows.
#include <string>

#include "core/engine.h"

namespace quor {

std::string dump_engine_state(const Engine&);

}  // namespace quor
