#pragma once
// The kit's opened fonts: the FreeType library, the fontconfig configuration
// and one FreeType face per font handle (a family, pixel em and weight), plus
// rendered glyphs of the default-font text drawer. Lives in `Kit::fonts`;
// FreeType and fontconfig are started on first use.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "kit/font.h"

namespace quor::kit {

struct OpenFont {
  FT_Face face = nullptr;
  std::string family;  // UTF-8 family the request resolved to
  int pixel_em = 0;
  bool bold = false;
  std::string path;    // the font file the face was read from
};

struct FontFile {
  std::string path;
  int index = 0;
  std::string family;
};

struct FontCache {
  bool started = false;
  bool usable = false;  // FreeType started
  FT_Library library = nullptr;
  FcConfig* config = nullptr;
  std::vector<OpenFont> fonts;  // font handle = index
  std::map<std::tuple<std::string, int, bool>, int> by_request;  // (family Shift_JIS, em, bold)
  std::map<std::pair<int, std::uint32_t>, GlyphBitmap> glyphs;   // (font, code point), default text
  std::map<std::tuple<std::string, int, bool>, int> by_file;     // (path and index, em, bold) -> handle

  FontCache() = default;
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;
};

}  // namespace quor::kit
