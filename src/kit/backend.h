#pragma once
// The two platform backends. The engine picks one at run time: a real window
// through SDL, or the headless display of tests and batch runs
// (kit/headless/headless.h has its options and the scripted input).
#include <memory>

#include "kit/platform.h"

namespace quor::kit {

enum class BackendKind { Sdl, Headless };

std::unique_ptr<Platform> make_sdl_platform();
// The SDL backend, or the headless one with its default options.
std::unique_ptr<Platform> make_platform(BackendKind);

}  // namespace quor::kit
