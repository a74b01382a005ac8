#pragma once
// Windows bitmap files ("PANIC.BMP"): uncompressed 1, 4, 8, 24 and 32 bits
// per pixel, bottom-up or top-down, into an opaque 32-bit memory image. The
// file is untrusted: every size and offset is checked against the bytes.
#include <cstdint>
#include <span>
#include <string>

#include "kit/image.h"

namespace quor {

bool read_bmp(std::span<const std::uint8_t> bytes, kit::Image& out, std::string& error);

}  // namespace quor
