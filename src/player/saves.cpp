#include "player/saves.h"

#include "core/engine.h"

namespace quor {}  // namespace quor
