// Fuzz target: the game configuration file, its text description and the
// language file beside it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "resources/config.h"
#include "resources/config_text.h"
#include "resources/text_language.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quor::GameConfig config = quor::parse_game_config(std::span<const std::uint8_t>(data, size));
  std::string text = quor::dump_config_text(config.raw);
  std::array<std::uint8_t, quor::kConfigSize> rebuilt{};
  std::string error;
  // A dump must always build back to the same bytes.
  if (!quor::build_config_from_text(text, rebuilt, error) || rebuilt != config.raw) __builtin_trap();
  quor::build_config_from_text(std::string_view(reinterpret_cast<const char*>(data), size), rebuilt, error);
  std::vector<std::string> problems;
  quor::parse_text_language(std::string_view(reinterpret_cast<const char*>(data), size), problems);
  return 0;
}
