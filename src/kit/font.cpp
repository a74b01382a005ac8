// Fonts through fontconfig and FreeType, and the kit's default-font text
// drawer (a Japanese gothic face at any pixel size).
#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

#include "kit/font.h"
#include "kit/font_cache.h"
#include "kit/kit_internal.h"
#include "kit/sjis.h"

#include FT_OUTLINE_H

namespace quor::kit {

namespace {

// Turns font requests into FreeType faces and characters into grey bitmaps, then draws and
// measures text with them. A family name is resolved through fontconfig to a font file; the file
// is opened at a pixel em and stored in the kit's `FontCache`, and its index there is the handle
// the other calls take. Text goes from Shift_JIS to UTF-8 to code points, and each code point
// becomes a cached glyph that is blended at a moving pen. The libraries start on the first call
// that needs the cache. Handles stay good because `fonts` only grows, but pointers into it last
// only until the next face is opened.
constexpr int kMaxPixelEm = 1024;
constexpr std::size_t kMaxCachedGlyphs = 8192;

// `started` is set before the outcome is known, so a failed start is not tried again on later
// calls. The two libraries can fail separately: `usable` speaks for FreeType alone, so callers
// that query fontconfig must also test `config` for null.
FontCache& font_cache(Kit& kit) {
  if (!kit.fonts) kit.fonts = std::make_unique<FontCache>();
  FontCache& cache = *kit.fonts;
  if (!cache.started) {
    cache.started = true;
    cache.usable = FT_Init_FreeType(&cache.library) == 0;
    cache.config = FcInitLoadConfigAndFonts();
  }
  return cache;
}

// Returns the n-th value of a property, or an empty string when there is none. Loops over a
// family's names rely on the empty result to stop.
std::string pattern_string(FcPattern* pattern, const char* object, int n) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, n, &value) != FcResultMatch || value == nullptr) return {};
  return reinterpret_cast<const char*>(value);
}

std::optional<FontFile> file_of(FcPattern* pattern) {
  FontFile file;
  file.path = pattern_string(pattern, FC_FILE, 0);
  if (file.path.empty()) return std::nullopt;
  // The index picks one face inside a collection file that holds several; a pattern without one
  // means the first face.
  if (FcPatternGetInteger(pattern, FC_INDEX, 0, &file.index) != FcResultMatch) file.index = 0;
  file.family = pattern_string(pattern, FC_FAMILY, 0);
  return file;
}

bool has_japanese(FcPattern* pattern) {
  FcLangSet* langs = nullptr;
  if (FcPatternGetLangSet(pattern, FC_LANG, 0, &langs) != FcResultMatch || langs == nullptr) {
    return false;
  }
  // Anything but `FcLangDifferentLang` counts, so a font that lists Japanese with another
  // territory is accepted too.
  return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang;
}

void add_japanese(FcPattern* pattern) {
  FcLangSet* langs = FcLangSetCreate();
  FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
  // The pattern keeps its own copy of the set, so the local one has to be destroyed here or it
  // leaks.
  FcPatternAddLangSet(pattern, FC_LANG, langs);
  FcLangSetDestroy(langs);
}

// Fonts matching `pattern` (fontconfig's list, every name of a family counts).
template <typename Visit>
void list_fonts(FcConfig* config, FcPattern* pattern, Visit visit) {
  // The listed patterns carry just these properties. A visitor that reads another one finds it
  // missing, so it must be added here first.
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_FAMILYLANG, FC_WEIGHT,
                                          FC_SLANT, FC_LANG, nullptr);
  FcFontSet* set = FcFontList(config, pattern, objects);
  FcObjectSetDestroy(objects);
  if (set == nullptr) return;
  // The patterns belong to `set` and die with it below, so a visitor has to copy out what it wants
  // to keep, as `file_of` does.
  for (int i = 0; i < set->nfont; ++i) visit(set->fonts[i]);
  FcFontSetDestroy(set);
}

// Lower is better: upright and regular weight first.
int style_distance(FcPattern* pattern) {
  // The defaults stand when a property is missing, so a face that states no weight or slant ranks
  // as regular and upright.
  int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
  // The slant penalty exceeds the whole weight scale, so upright wins first. A bold upright face
  // (200 against 80) scores 120, while a regular italic scores 1000.
  return std::abs(weight - FC_WEIGHT_REGULAR) + (slant == FC_SLANT_ROMAN ? 0 : 1000);
}

// Looks the name up as it is, without fontconfig's substitutions, so an unknown name yields
// nothing rather than a near match. An empty name also yields nothing, which is how the default
// font's request reaches the fallback. Boldness plays no part in the choice: `render_glyph`
// thickens the regular outline instead.
std::optional<FontFile> installed_family(FontCache& cache, const std::string& family_utf8) {
  if (family_utf8.empty() || cache.config == nullptr) return std::nullopt;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family_utf8.c_str()));
  std::optional<FontFile> best;
  int best_distance = 0;
  list_fonts(cache.config, pattern, [&](FcPattern* font) {
    int distance = style_distance(font);
    // Only a strictly smaller distance replaces the best, so the first of several equal faces in
    // fontconfig's list is kept.
    if (best && distance >= best_distance) return;
    if (auto file = file_of(font)) {
      best = file;
      best_distance = distance;
    }
  });
  FcPatternDestroy(pattern);
  return best;
}

std::string ascii_lower(std::string text) {
  // `std::tolower` is undefined for negative values other than EOF, and bytes of UTF-8 text are
  // negative where `char` is signed; hence the cast to unsigned first.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A request for a serif (mincho) family: such names fall back to a serif face.
bool wants_serif(const std::string& family_utf8) {
  std::string name = ascii_lower(family_utf8);
  // A name such as "sans-serif" contains "serif" as well, so "sans" cancels that test. The mincho
  // spellings count regardless.
  bool sans = name.find("sans") != std::string::npos;
  return name.find("明朝") != std::string::npos || name.find("mincho") != std::string::npos ||
         name.find("ｍｉｎｃｈｏ") != std::string::npos || (!sans && name.find("serif") != std::string::npos);
}

bool name_suits(const std::string& family_utf8, bool serif) {
  std::string name = ascii_lower(family_utf8);
  if (serif) return name.find("mincho") != std::string::npos || name.find("明朝") != std::string::npos;
  return name.find("gothic") != std::string::npos || name.find("ゴシック") != std::string::npos;
}

// The closest installed Japanese face: fontconfig's choice for the generic
// family with Japanese coverage, else any Japanese face whose name suits,
// else any Japanese face, else whatever fontconfig matched.
std::optional<FontFile> fallback_face(FontCache& cache, bool serif) {
  if (cache.config == nullptr) return std::nullopt;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY,
                     reinterpret_cast<const FcChar8*>(serif ? "serif" : "sans-serif"));
  add_japanese(pattern);
  // `FcFontMatch` expects both substitutions to have been applied to the pattern, the
  // configuration's rules first and the defaults after them.
  FcConfigSubstitute(cache.config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(cache.config, pattern, &result);
  FcPatternDestroy(pattern);
  std::optional<FontFile> matched;
  bool matched_japanese = false;
  if (match != nullptr) {
    matched = file_of(match);
    // fontconfig returns its nearest font even when that font lacks the language asked for, so
    // coverage has to be checked on the result. A match without Japanese is kept only as the last
    // resort.
    matched_japanese = has_japanese(match);
    FcPatternDestroy(match);
  }
  if (matched && matched_japanese) return matched;

  std::optional<FontFile> suited, any_japanese;
  FcPattern* japanese = FcPatternCreate();
  add_japanese(japanese);
  // One pass gathers both candidates: the first face of any name, and the first whose family name
  // fits the requested style.
  list_fonts(cache.config, japanese, [&](FcPattern* font) {
    auto file = file_of(font);
    if (!file) return;
    if (!any_japanese) any_japanese = file;
    if (!suited && name_suits(file->family, serif)) suited = file;
  });
  FcPatternDestroy(japanese);
  if (suited) return suited;
  if (any_japanese) return any_japanese;
  return matched;
}

// Gives null for a negative or unknown handle, and before the first font is opened, without
// starting the libraries. The pointer leads into the `fonts` vector, so opening another font can
// invalidate it.
OpenFont* find_font(Kit& kit, int font) {
  if (!kit.fonts || font < 0 || static_cast<std::size_t>(font) >= kit.fonts->fonts.size()) {
    return nullptr;
  }
  return &kit.fonts->fonts[static_cast<std::size_t>(font)];
}

void copy_bitmap(const FT_Bitmap& bitmap, GlyphBitmap& out) {
  out.width = static_cast<int>(bitmap.width);
  out.height = static_cast<int>(bitmap.rows);
  // The buffer starts at zero coverage, so a bitmap without data, or in a pixel mode not handled
  // below, comes out blank at its proper size.
  out.grey.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
  if (bitmap.buffer == nullptr) return;
  int pitch = bitmap.pitch;
  for (int y = 0; y < out.height; ++y) {
    // A negative pitch stores the rows bottom-up.
    const unsigned char* row = pitch >= 0 ? bitmap.buffer + static_cast<std::ptrdiff_t>(y) * pitch
                                          : bitmap.buffer + static_cast<std::ptrdiff_t>(out.height - 1 - y) * -pitch;
    std::uint8_t* dst = out.grey.data() + static_cast<std::size_t>(y) * out.width;
    for (int x = 0; x < out.width; ++x) {
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        // Eight pixels share a byte, leftmost in the highest bit. For x = 10 this reads byte 1 and
        // tests 0x80 >> 2 = 0x20.
        dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        int greys = std::max(2, static_cast<int>(bitmap.num_grays));
        // Stretches the bitmap's own grey range to 0-255: with 5 levels, 2 becomes 2 * 255 / 4 =
        // 127 and 4 becomes 255. The minimum of 2 levels above keeps the divisor from being zero.
        dst[x] = static_cast<std::uint8_t>(row[x] * 255 / (greys - 1));
      }
    }
  }
}

// The empty name matches no installed family, so `open_font` falls through to the gothic fallback.
// Repeated calls at one size find the handle in `by_request`, which makes it cheap to ask before
// each draw.
int default_font(Kit& kit, int pixel_em) { return open_font(kit, "", pixel_em, false); }

// Returns null only for an invalid handle; a character that renders to nothing is cached as a
// blank glyph. Use the pointer before the next call, since that call may empty the cache.
const GlyphBitmap* cached_glyph(Kit& kit, int font, std::uint32_t code) {
  FontCache& cache = font_cache(kit);
  auto key = std::make_pair(font, code);
  auto found = cache.glyphs.find(key);
  if (found != cache.glyphs.end()) return &found->second;
  GlyphBitmap glyph;
  if (!render_glyph(kit, font, code, glyph)) return nullptr;
  // At the limit the whole cache is dropped rather than single entries. This happens before the
  // insertion, so the glyph returned is not swept away with the rest.
  if (cache.glyphs.size() >= kMaxCachedGlyphs) cache.glyphs.clear();
  return &cache.glyphs.emplace(key, std::move(glyph)).first->second;
}

}  // namespace

// Faces go before the library, because `FT_Done_FreeType` also frees the faces still open in it
// and closing them afterwards would touch freed memory.
FontCache::~FontCache() {
  for (OpenFont& font : fonts) {
    if (font.face != nullptr) FT_Done_Face(font.face);
  }
  if (library != nullptr) FT_Done_FreeType(library);
  if (config != nullptr) FcConfigDestroy(config);
}

// ---------------------------------------------------------------------------
// font.h

std::vector<std::string> japanese_font_families(Kit& kit) {
  FontCache& cache = font_cache(kit);
  std::set<std::string> names;
  if (cache.config == nullptr) return {};
  FcPattern* pattern = FcPatternCreate();
  add_japanese(pattern);
  list_fonts(cache.config, pattern, [&](FcPattern* font) {
    // fontconfig lists a family's name in each language; take the Japanese one.
    for (int i = 0;; ++i) {
      std::string family = pattern_string(font, FC_FAMILY, i);
      if (family.empty()) break;
      std::string lang = pattern_string(font, FC_FAMILYLANG, i);
      if (lang.rfind("ja", 0) != 0) continue;
      std::optional<std::string> sjis_name = utf8_to_sjis(family);
      if (!sjis_name) continue;
      // Steps by whole characters, because the second byte of a Shift_JIS pair can look like a
      // single-byte character. A name made of single-byte characters alone is never inserted.
      for (std::size_t c = 0; c < sjis_name->size(); c += static_cast<std::size_t>(sjis_char_length(*sjis_name, c))) {
        if (sjis_char_length(*sjis_name, c) == 2) {
          names.insert(*sjis_name);
          break;
        }
      }
    }
  });
  FcPatternDestroy(pattern);
  return {names.begin(), names.end()};
}

namespace {

void add_latin(FcPattern* pattern) {
  FcLangSet* langs = FcLangSetCreate();
  FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("en"));
  FcPatternAddLangSet(pattern, FC_LANG, langs);
  FcLangSetDestroy(langs);
}

// A family's name as an English reader knows it: the first of its names
// given in English, else its first name.
std::string english_family(FcPattern* font) {
  for (int i = 0;; ++i) {
    const std::string family = pattern_string(font, FC_FAMILY, i);
    if (family.empty()) break;
    // The prefix test accepts "en" and regional forms such as "en-us".
    if (pattern_string(font, FC_FAMILYLANG, i).rfind("en", 0) == 0) return family;
  }
  return pattern_string(font, FC_FAMILY, 0);
}

bool is_text_face(FcPattern* font, const std::string& family) {
  FcBool colour = FcFalse;
  if (FcPatternGetBool(font, FC_COLOR, 0, &colour) == FcResultMatch && colour) return false;
  const std::string name = ascii_lower(family);
  // These are substring tests on the lowercased name, so "Symbols" in a family's name excludes it
  // as well.
  for (const char* not_text : {"math", "symbol", "emoji", "dingbat"})
    if (name.find(not_text) != std::string::npos) return false;
  return true;
}

}  // namespace

std::vector<std::string> latin_font_families(Kit& kit) {
  FontCache& cache = font_cache(kit);
  if (cache.config == nullptr) return {};
  std::set<std::string> names;
  FcPattern* pattern = FcPatternCreate();
  add_latin(pattern);
  // Asks for its own property list because `is_text_face` needs `FC_COLOR`, which `list_fonts`
  // does not request.
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_COLOR, nullptr);
  FcFontSet* set = FcFontList(cache.config, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  if (set == nullptr) return {};
  for (int i = 0; i < set->nfont; ++i) {
    const std::string family = english_family(set->fonts[i]);
    if (!family.empty() && is_text_face(set->fonts[i], family)) names.insert(family);
  }
  // `english_family` has copied the names into strings by now, so the set can go.
  FcFontSetDestroy(set);
  return {names.begin(), names.end()};
}

namespace {

// A handle for a font file at an em and weight, opening it once.
int open_file(FontCache& cache, const FontFile& file, int em, bool bold) {
  // The face index is part of the key, since the faces of one collection share a path: "a.ttc#0"
  // and "a.ttc#1" get separate handles. Different family names that resolve to the same file share
  // one.
  auto key = std::make_tuple(file.path + "#" + std::to_string(file.index), em, bold);
  if (auto known = cache.by_file.find(key); known != cache.by_file.end()) return known->second;
  FT_Face face = nullptr;
  if (FT_New_Face(cache.library, file.path.c_str(), file.index, &face) != 0) return -1;
  // A width of 0 tells FreeType to use the same size as the height. If the size is refused, the
  // face is closed here because it is not yet in `fonts`, whose entries the cache's destructor
  // closes.
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0) {
    FT_Done_Face(face);
    return -1;
  }
  cache.fonts.push_back({face, file.family, em, bold, file.path});
  int handle = static_cast<int>(cache.fonts.size() - 1);
  cache.by_file.emplace(key, handle);
  return handle;
}

// fontconfig's best match for a pattern, after its substitutions.
std::optional<FontFile> best_match(FontCache& cache, FcPattern* pattern) {
  FcConfigSubstitute(cache.config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(cache.config, pattern, &result);
  std::optional<FontFile> file;
  if (match != nullptr) {
    file = file_of(match);
    FcPatternDestroy(match);
  }
  return file;
}

}  // namespace

// The name is looked up anew on each call and only the opened file is remembered, so callers that
// draw often do better to keep the handle.
int open_font_family(Kit& kit, std::string_view family_utf8, int pixel_em, bool bold) {
  FontCache& cache = font_cache(kit);
  if (!cache.usable || cache.config == nullptr) return -1;
  const std::string family(family_utf8);
  std::optional<FontFile> file = installed_family(cache, family);
  if (!file) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    file = best_match(cache, pattern);
    FcPatternDestroy(pattern);
  }
  return file ? open_file(cache, *file, std::clamp(pixel_em, 1, kMaxPixelEm), bold) : -1;
}

std::string matched_font_family(Kit& kit, std::string_view family_utf8) {
  FontCache& cache = font_cache(kit);
  if (cache.config == nullptr) return {};
  FcPattern* pattern = FcPatternCreate();
  // The temporary string lives until the end of this statement, which is enough because the
  // pattern copies the text.
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(std::string(family_utf8).c_str()));
  const std::optional<FontFile> file = best_match(cache, pattern);
  FcPatternDestroy(pattern);
  return file ? file->family : std::string();
}

bool font_has_character(Kit& kit, int font, std::uint32_t codepoint) {
  OpenFont* f = find_font(kit, font);
  // FreeType gives index 0 for a character the face does not map, which is the slot of its
  // missing-glyph shape.
  return f != nullptr && FT_Get_Char_Index(f->face, codepoint) != 0;
}

int open_font_for_character(Kit& kit, int like, std::uint32_t codepoint) {
  OpenFont* f = find_font(kit, like);
  FontCache& cache = font_cache(kit);
  if (f == nullptr || cache.config == nullptr) return -1;
  // Copied out now because `open_file` may grow `fonts` and leave `f` dangling.
  const int em = f->pixel_em;
  const bool bold = f->bold;
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, codepoint);
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcCharSetDestroy(wanted);
  std::optional<FontFile> file = best_match(cache, pattern);
  FcPatternDestroy(pattern);
  if (!file) return -1;
  const int handle = open_file(cache, *file, em, bold);
  // The best match may still lack the character, so the opened face itself is asked. A handle of
  // -1 from `open_file` is fine here, as the lookup rejects it. A face that fails the test stays
  // open in the cache.
  return font_has_character(kit, handle, codepoint) ? handle : -1;
}

int font_kerning(Kit& kit, int font, std::uint32_t left, std::uint32_t right) {
  OpenFont* f = find_font(kit, font);
  if (f == nullptr || !FT_HAS_KERNING(f->face)) return 0;
  FT_Vector kerning{};
  if (FT_Get_Kerning(f->face, FT_Get_Char_Index(f->face, left), FT_Get_Char_Index(f->face, right), FT_KERNING_DEFAULT,
                     &kerning) != 0)
    return 0;
  // Kerning comes in 64ths of a pixel and is rounded to the nearest pixel, halves away from zero:
  // 32 gives 1, -32 gives -1, and -31 gives 0.
  return static_cast<int>((kerning.x + (kerning.x >= 0 ? 32 : -32)) / 64);
}

// Remembers results by the requested name, not the resolved one, so a name that needed the
// fallback skips the search next time. Failures are not remembered and are tried again. This map
// is separate from the one `open_file` uses, so the same file opened both ways has two handles.
int open_font(Kit& kit, std::string_view family_sjis, int pixel_em, bool bold) {
  FontCache& cache = font_cache(kit);
  if (!cache.usable) return -1;
  // Clamping before the key is built lets requests of 1024 and 5000 share one face, and 0 or less
  // becomes 1.
  int em = std::clamp(pixel_em, 1, kMaxPixelEm);
  auto key = std::make_tuple(std::string(family_sjis), em, bold);
  if (auto known = cache.by_request.find(key); known != cache.by_request.end()) return known->second;

  std::string family = sjis_to_utf8(family_sjis);
  std::optional<FontFile> file = installed_family(cache, family);
  if (!file) file = fallback_face(cache, wants_serif(family));
  if (!file) return -1;
  FT_Face face = nullptr;
  if (FT_New_Face(cache.library, file->path.c_str(), file->index, &face) != 0) return -1;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0) {
    FT_Done_Face(face);
    return -1;
  }
  cache.fonts.push_back({face, file->family, em, bold, file->path});
  int handle = static_cast<int>(cache.fonts.size() - 1);
  cache.by_request.emplace(key, handle);
  return handle;
}

FontMetrics font_metrics(Kit& kit, int font) {
  OpenFont* f = find_font(kit, font);
  if (f == nullptr) return {};
  const FT_Size_Metrics& m = f->face->size->metrics;
  FontMetrics metrics;
  // The metrics are in 64ths of a pixel. Ascent and descent round up so no part of a row is lost:
  // 912 (14.25 pixels) gives 15. FreeType's descender is negative below the baseline, hence the
  // sign change: -200 gives 4. The height rounds to nearest instead.
  metrics.ascent = static_cast<int>((m.ascender + 63) >> 6);
  metrics.descent = static_cast<int>((-m.descender + 63) >> 6);
  metrics.height = static_cast<int>((m.height + 32) >> 6);
  return metrics;
}

// An invalid handle returns before `out` is touched; in the other cases `out` is reset first, so
// nothing of an earlier glyph survives. The glyph is loaded, thickened if bold, and only then
// rendered, because emboldening works on the outline.
bool render_glyph(Kit& kit, int font, std::uint32_t codepoint, GlyphBitmap& out) {
  OpenFont* f = find_font(kit, font);
  if (f == nullptr) return false;
  out = GlyphBitmap{};
  FT_Face face = f->face;
  if (FT_Load_Char(face, codepoint, FT_LOAD_NO_BITMAP) != 0 &&
      FT_Load_Glyph(face, 0, FT_LOAD_NO_BITMAP) != 0) {
    return true;  // nothing renders: a blank glyph
  }
  FT_GlyphSlot slot = face->glyph;
  if (f->bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // The same strength FreeType's own emboldening uses: em / 24.
    FT_Pos strength = std::max<FT_Pos>(32, static_cast<FT_Pos>(f->pixel_em) * 64 / 24);
    FT_Outline_Embolden(&slot->outline, strength);
    // The pen has to move further by the same amount, or the thicker letters would crowd each
    // other.
    slot->advance.x += strength;
    slot->metrics.horiAdvance += strength;
  }
  out.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  // The advance is already set, so a glyph that cannot be rendered still takes up its space in a
  // line.
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return true;
  copy_bitmap(slot->bitmap, out);
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  return true;
}

std::string font_family_name(Kit& kit, int font) {
  OpenFont* f = find_font(kit, font);
  return f == nullptr ? std::string() : f->family;
}

std::string font_file_path(Kit& kit, int font) {
  OpenFont* f = find_font(kit, font);
  return f == nullptr ? std::string() : f->path;
}

// ---------------------------------------------------------------------------
// Default-font text.

std::uint32_t next_code_point(std::string_view utf8, std::size_t& pos) {
  auto lead = static_cast<unsigned char>(utf8[pos]);
  if (lead < 0x80) {
    pos += 1;
    return lead;
  }
  int extra = 0;
  std::uint32_t code = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    code = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    code = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    code = lead & 0x07u;
  } else {
    pos += 1;
    return 0xFFFD;
  }
  for (int i = 1; i <= extra; ++i) {
    std::size_t at = pos + static_cast<std::size_t>(i);
    if (at >= utf8.size() || (static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80) {
      // Stops at the byte that broke the sequence so that it is read again as a new lead: E3 41
      // gives U+FFFD and then "A". For text cut off at its end this is the text's size.
      pos = at;
      return 0xFFFD;
    }
    code = (code << 6) | (static_cast<unsigned char>(utf8[at]) & 0x3Fu);
  }
  pos += static_cast<std::size_t>(extra) + 1;
  return code;
}

// Adds ascent and descent rather than taking the face's own line height, so any extra gap between
// lines is left out. Without a font the em stands in.
int default_line_height(Kit& kit, int pixel_em) {
  int font = default_font(kit, pixel_em);
  if (font < 0) return pixel_em;
  FontMetrics m = font_metrics(kit, font);
  return m.ascent + m.descent;
}

// Sums advances without kerning, just as `draw_text_utf8` moves its pen, so the measured width
// equals the distance drawn.
int text_width_utf8(Kit& kit, int pixel_em, std::string_view utf8) {
  int font = default_font(kit, pixel_em);
  if (font < 0) return 0;
  int width = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    if (const GlyphBitmap* glyph = cached_glyph(kit, font, next_code_point(utf8, pos))) {
      width += glyph->advance;
    }
  }
  return width;
}

void draw_text_utf8(Kit& kit, Image& target, int x, int y, int pixel_em, std::string_view utf8,
                    std::uint32_t rgb, std::uint32_t weight) {
  int font = default_font(kit, pixel_em);
  if (font < 0) return;
  // y is the top of the line, while glyphs are placed from the baseline. With y = 100 and an
  // ascent of 14 the baseline is 114, and a glyph with top 12 starts at row 102.
  int baseline = y + font_metrics(kit, font).ascent;
  int pen = x;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const GlyphBitmap* glyph = cached_glyph(kit, font, next_code_point(utf8, pos));
    // `next_code_point` has already moved `pos`, so skipping a glyph cannot stall the loop.
    if (glyph == nullptr) continue;
    blend_coverage(target, pen + glyph->left, baseline - glyph->top, glyph->grey.data(),
                   glyph->width, glyph->height, glyph->width, rgb, weight);
    pen += glyph->advance;
  }
}

void set_default_font_size(Kit& kit, int pixel_em) {
  kit.draw.default_font_size = std::clamp(pixel_em, 1, kMaxPixelEm);
}

int text_width(Kit& kit, std::string_view sjis_text) {
  return text_width_utf8(kit, kit.draw.default_font_size, sjis_to_utf8(sjis_text));
}

// Draws with the top of the line at y, blended by the draw state.
void draw_text(Kit& kit, int x, int y, std::string_view sjis_text, std::uint32_t rgb) {
  Image* target = draw_target_image(kit);
  if (target == nullptr) return;
  draw_text_utf8(kit, *target, x, y, kit.draw.default_font_size, sjis_to_utf8(sjis_text), rgb,
                 draw_strength(kit));
}

// Draws the longest run of leading characters that fits in `max_width`, at full weight whatever
// the kit's draw state says. With a limit of 50 and advances of 20 the widths run 20, 40, 60, so
// two characters are drawn; a width equal to the limit still fits.
void draw_text_into(Kit& kit, Image& image, int x, int y, int pixel_em, std::string_view sjis_text,
                    std::uint32_t rgb, int max_width) {
  std::string utf8 = sjis_to_utf8(sjis_text);
  std::size_t fits = 0;
  int width = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    std::size_t start = pos;
    next_code_point(utf8, pos);
    width += text_width_utf8(kit, pixel_em, std::string_view(utf8).substr(start, pos - start));
    if (width > max_width) break;
    // Recorded only at character boundaries, so the cut never splits a multi-byte sequence.
    fits = pos;
  }
  draw_text_utf8(kit, image, x, y, std::clamp(pixel_em, 1, kMaxPixelEm), std::string_view(utf8).substr(0, fits),
                 rgb, 255);
}

}  // namespace quor::kit
