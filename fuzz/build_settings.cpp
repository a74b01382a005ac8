// Fuzz target: what quor-build reads from an author's folder besides the
// sources the other targets cover: the [build] table of game.toml, and the
// loop comment of an Ogg music file.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "authoring/project.h"
#include "authoring/sources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quor::authoring::BuildSettings settings;
  std::string error;
  const bool read =
      quor::authoring::read_build_settings(std::string_view(reinterpret_cast<const char*>(data), size), settings, error);
  if (!read && error.empty()) __builtin_trap();  // a refusal always says why
  quor::authoring::ogg_loop_start(std::span<const std::uint8_t>(data, size));
  return 0;
}
