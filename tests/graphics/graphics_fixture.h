#pragma once
// The engine rig at the small screen size of the graphics tests.
#include "support/engine_rig.h"

namespace quor::test {

struct GraphicsEngine : EngineRig {
  explicit GraphicsEngine(int width = 64, int height = 48) : EngineRig(width, height) {}
};

}  // namespace quor::test
