// Script entry loader: any bytes as a scrambled script entry (descrambled
// with the default key, as the engine loads it) or, when the first byte is
// odd, as a plain compiled script. An accepted entry must fit a script slot
// and every part must come from inside the entry.
#include <cstdint>
#include <string>
#include <vector>

#include "resources/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quor;
  if (size == 0) return 0;
  std::vector<std::uint8_t> entry(data + 1, data + size);
  if ((data[0] & 1) == 0) descramble_script_entry(entry, default_scramble_key());
  ScriptEntry parts;
  std::string error;
  if (!parse_script_entry(entry, parts, error)) return 0;
  std::size_t used = kScriptHeaderSize + parts.code.size() + 2 * parts.label_offsets.size();
  for (const auto& text : parts.strings) used += text.size() + 1;
  for (const auto& text : parts.label_names) used += text.size() + 1;
  if (parts.code.size() > kScriptCodeLimit || parts.label_offsets.size() > kScriptLabelLimit ||
      parts.label_names.size() != parts.label_offsets.size() || used > entry.size())
    __builtin_trap();
  return 0;
}
