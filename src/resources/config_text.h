#pragma once
// A readable text form of "_CONFIG.QRX" for game authors: TOML with one named
// key per field, arrays for the tables, UTF-8 strings. Dumping a file and
// building it again gives the same 2048 bytes: bytes outside the named fields
// (or that a named field cannot show, such as garbage after a string's NUL)
// are kept in an [unlisted] table of offsets and hex bytes.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "resources/config.h"

namespace quor {

std::string dump_config_text(const std::array<std::uint8_t, kConfigSize>& raw);
// False with a message naming the key or line when the text is not valid.
bool build_config_from_text(std::string_view text, std::array<std::uint8_t, kConfigSize>& out,
                            std::string& error);

}  // namespace quor
