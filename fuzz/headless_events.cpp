// Fuzz target: the headless input-event script.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/headless/headless.h"

// Parses the input as text bounded by its size, with no terminating zero, and ignores the outcome,
// so a rejected script still passes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<quor::kit::InputEvent> events;
  std::string error;
  quor::kit::parse_events(std::string_view(reinterpret_cast<const char*>(data), size), events, error);
  return 0;
}
