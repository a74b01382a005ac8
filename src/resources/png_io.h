#pragma once
// PNG files to and from memory images (32-bit blue, green, red, alpha), for
// the tools that turn authors' pictures into picture entries and back.
// Every PNG colour type is read; images are written as 8-bit RGBA.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kit/image.h"

namespace quor {

bool read_png_file(const std::string& path, kit::Image& out, std::string& error);
bool read_png_memory(std::span<const std::uint8_t> bytes, kit::Image& out, std::string& error);
// An indexed image is written through its palette.
bool write_png_file(const std::string& path, const kit::Image& image, std::string& error);
bool write_png_memory(const kit::Image& image, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace quor
