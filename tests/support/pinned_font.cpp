/*
 * Checks that font handles resolve to the exact files the stored pictures were made with, by
 * hashing each file's bytes. Both checks stop at the first face that does not match and return a
 * message naming it; an empty string means all matched. western_faces_used collects the handles to
 * check from the glyphs already in an atlas, so it has to run after the text is rendered.
 */
#include "support/pinned_font.h"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "kit/files.h"
#include "kit/font.h"

namespace quor::test {
namespace {

constexpr const char* kPinnedFont =
    "IPAGothic, /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf of the Debian package fonts-ipafont-gothic 00303";
constexpr std::uint64_t kPinnedFontHash = 0x0dc84137dc85334cull;  // FNV-1a 64 of the file
constexpr const char* kPinnedWesternFont =
    "DejaVu Sans 2.37 of fonts-dejavu-core (and, for Japanese characters, IPAGothic 00303)";
constexpr std::uint64_t kPinnedWesternFontHash = 0xadadfef763426946ull;

std::uint64_t fnv1a_64(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  // Xor comes before the multiply, which is what makes this FNV-1a; the product wraps modulo 2^64.
  for (std::uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3ull;
  return hash;
}

}  // namespace

std::string font_pin_problem(kit::Kit& kit, std::initializer_list<int> fonts) {
  for (int font : fonts) {
    std::string path = kit::font_file_path(kit, font);
    if (path.empty()) return std::string("no text face could be opened; the goldens need ") + kPinnedFont;
    std::optional<std::vector<std::uint8_t>> bytes = kit::read_file(path);
    if (!bytes || fnv1a_64(*bytes) != kPinnedFontHash) {
      return "the text face is " + path + ", not the pinned " + kPinnedFont +
             " (different bytes); the goldens are made with that file";
    }
  }
  return {};
}

std::string western_font_pin_problem(kit::Kit& kit, const std::vector<int>& fonts) {
  for (int font : fonts) {
    const std::string path = kit::font_file_path(kit, font);
    const std::optional<std::vector<std::uint8_t>> bytes = kit::read_file(path);
    // An unreadable file hashes to 0, which equals neither pin, so it is reported as a wrong face.
    const std::uint64_t hash = bytes ? fnv1a_64(*bytes) : 0;
    if (hash != kPinnedWesternFontHash && hash != kPinnedFontHash)
      return "the face " + path + " is not one the Western goldens were made with (" + kPinnedWesternFont + ")";
  }
  return {};
}

std::vector<int> western_faces_used(const GlyphAtlas& atlas) {
  // The set keeps each handle once, however many glyphs share it.
  std::set<int> fonts = {atlas.font};
  for (const auto* glyphs : {&atlas.western, &atlas.western_ruby})
    for (const auto& [cp, glyph] : *glyphs) fonts.insert(glyph.font);
  return {fonts.begin(), fonts.end()};
}

int default_face(kit::Kit& kit, int pixel_em) { return kit::open_font(kit, "", pixel_em, false); }

}  // namespace quor::test
