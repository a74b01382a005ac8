#include "screens/start_screens.h"

#include "core/engine.h"

namespace quor {

void start_screens(Engine&) {}

}  // namespace quor
