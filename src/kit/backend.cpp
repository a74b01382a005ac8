// Picks a backend by kind.
#include "kit/backend.h"

#include "kit/headless/headless.h"

namespace quor::kit {

std::unique_ptr<Platform> make_platform(BackendKind kind) {
  if (kind == BackendKind::Headless) return make_headless_platform(HeadlessOptions{});
  return make_sdl_platform();
}

}  // namespace quor::kit
