/*
 * Decodes a bitmap's bytes into opaque 32-bit pixels. read_bmp first has read_header check the
 * format and size, then checks that the stored rows fit in the file, and only then resets the
 * output and fills it pixel by pixel. pixel_at turns a stored row and a column into a colour,
 * directly for 24 and 32 bits and through the palette for fewer. Header carries the layout between
 * these steps.
 */
#include "text/bmp.h"

#include <cstdlib>

#include "kit/bytes.h"

namespace quor {
namespace {

constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kUncompressed = 0, kBitFields = 3;

struct Header {
  std::int64_t width = 0, height = 0;
  bool top_down = false;
  int bits = 0;
  std::uint32_t compression = kUncompressed;
  std::size_t palette_at = 0, palette_entry = 4, palette_count = 0;
  std::size_t pixels_at = 0;
};

bool read_header(std::span<const std::uint8_t> b, Header& h, std::string& error) {
  if (b.size() < kFileHeader + 12 || b[0] != 'B' || b[1] != 'M') {
    error = "not a bitmap file";
    return false;
  }
  h.pixels_at = kit::read_u32(b, 10);
  std::uint32_t info_size = kit::read_u32(b, kFileHeader);
  if (info_size == 12) {  // the old core header: 16-bit sizes, 3-byte palette entries
    h.width = kit::read_u16(b, 18);
    h.height = kit::read_u16(b, 20);
    h.bits = kit::read_u16(b, 24);
    h.palette_entry = 3;
  } else if (info_size >= 40 && b.size() >= kFileHeader + 40) {
    h.width = kit::read_i32(b, 18);
    std::int32_t height = kit::read_i32(b, 22);
    h.top_down = height < 0;
    // Widened before the absolute value, since -2147483648 has no positive 32-bit counterpart.
    h.height = std::llabs(static_cast<long long>(height));
    h.bits = kit::read_u16(b, 28);
    h.compression = kit::read_u32(b, 30);
    h.palette_count = kit::read_u32(b, 46);
  } else {
    error = "unknown bitmap header";
    return false;
  }
  h.palette_at = kFileHeader + info_size;
  // A count of 0 means the full palette, such as 16 entries at 4 bits.
  if (h.bits <= 8 && h.palette_count == 0) h.palette_count = std::size_t{1} << h.bits;
  bool bits_ok = h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 24 || h.bits == 32;
  bool compression_ok = h.compression == kUncompressed || (h.compression == kBitFields && h.bits == 32);
  if (!bits_ok || !compression_ok) {
    error = "unsupported bitmap format";
    return false;
  }
  if (!kit::valid_image_size(h.width, h.height)) {
    error = "bad bitmap size";
    return false;
  }
  return true;
}

// Entries are stored blue, green, red. An index past the palette or the file gives opaque black
// instead of failing the whole picture. With a 40-byte header, entry 2 starts at 14 + 40 + 2 * 4 =
// 62.
std::uint32_t palette_colour(std::span<const std::uint8_t> b, const Header& h, std::size_t index) {
  if (index >= h.palette_count) return 0xFF000000u;
  std::size_t at = h.palette_at + index * h.palette_entry;
  if (at + 3 > b.size()) return 0xFF000000u;
  return 0xFF000000u | static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         b[at];
}

std::uint32_t pixel_at(std::span<const std::uint8_t> row, const Header& h, std::span<const std::uint8_t> file,
                       std::size_t x) {
  switch (h.bits) {
    case 32:
    case 24: {
      std::size_t at = x * static_cast<std::size_t>(h.bits / 8);
      return 0xFF000000u | static_cast<std::uint32_t>(row[at + 2]) << 16 |
             static_cast<std::uint32_t>(row[at + 1]) << 8 | row[at];
    }
    case 8: return palette_colour(file, h, row[x]);
    // The left pixel of a pair is in the high half: byte 0xA3 gives 10, then 3.
    case 4: return palette_colour(file, h, (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F);
    default: return palette_colour(file, h, (row[x / 8] >> (7 - x % 8)) & 1);
  }
}

}  // namespace

bool read_bmp(std::span<const std::uint8_t> bytes, kit::Image& out, std::string& error) {
  Header h;
  if (!read_header(bytes, h, error)) return false;
  const auto width = static_cast<std::size_t>(h.width), height = static_cast<std::size_t>(h.height);
  // Rows are padded to whole 4-byte units: 5 pixels at 24 bits are 15 bytes, stored as 16.
  const std::size_t stride = ((width * static_cast<std::size_t>(h.bits) + 31) / 32) * 4;
  // The offset is tested first so that the unsigned subtraction cannot wrap.
  if (h.pixels_at > bytes.size() || stride * height > bytes.size() - h.pixels_at) {
    error = "bitmap pixels pass the end of the file";
    return false;
  }
  out = kit::Image{};
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.has_alpha = false;
  out.pixels.resize(width * height);
  for (std::size_t y = 0; y < height; ++y) {
    std::size_t stored_row = h.top_down ? y : height - 1 - y;
    std::span<const std::uint8_t> row = bytes.subspan(h.pixels_at + stored_row * stride, stride);
    for (std::size_t x = 0; x < width; ++x) out.pixels[y * width + x] = pixel_at(row, h, bytes, x);
  }
  return true;
}

}  // namespace quor
