#pragma once
#include "core/engine.h"

namespace quor {

// VIEWER and GRA_ENTRY; the gallery-mark and end-of-replay services.
void start_viewer(Engine&);

}  // namespace quor
