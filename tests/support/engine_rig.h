#pragma once
// The one engine rig of the tests: a fresh Engine on a headless kit, every
// module started through the engine's own start-up list, pictures and
// scripts served from memory. Module tests add what their module needs
// (the message window and glyphs, a game folder of sounds) on top of it, and
// watch what goes up by replacing a slot of `e.services` after the start.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine.h"
#include "core/frame.h"
#include "core/start.h"
#include "kit/headless/headless.h"
#include "kit/sjis.h"
#include "script/compiler.h"
#include "script/interpreter.h"
#include "support/images.h"

namespace quor::test {

struct EngineRig {
  kit::Kit kit;
  Engine e{kit};
  std::map<std::string, kit::Image> pictures;                // by upper-cased name
  std::map<std::string, std::vector<std::uint8_t>> scripts;  // by upper-cased name
  std::map<std::string, int> read_mark_bases;                // by upper-cased name; -1 none
  std::map<std::string, int> loads;                          // picture loads, by the name asked for

  explicit EngineRig(int width = 640, int height = 480, const kit::HeadlessOptions& options = {}) {
    kit.platform = kit::make_headless_platform(options);
    kit::set_graphics_mode(kit, width, height);
    kit::init(kit);
    kit.reporter.enabled = true;
    kit.reporter.echo = false;
    e.state.screen_width = width;
    e.state.screen_height = height;
    e.state.scene_mode = kSceneStory;
    e.graphic_cache.picture_source = [this](kit::ImageTable& images, std::string_view name) {
      ++loads[std::string(name)];
      auto it = pictures.find(kit::sjis_upper(name));
      if (it == pictures.end()) return kit::kNoHandle;
      kit::Image copy = it->second;
      return kit::adopt_image(images, std::move(copy));
    };
    e.interpreter.loader = [this](std::string_view name, std::vector<std::uint8_t>& bytes, int& base) {
      auto found = scripts.find(kit::sjis_upper(name));
      if (found == scripts.end()) return false;
      bytes = found->second;
      base = read_mark_bases[found->first];
      return true;
    };
    EXPECT_EQ(start_modules(e), nullptr);
    create_script_slots(e);
  }
  EngineRig(const EngineRig&) = delete;
  EngineRig& operator=(const EngineRig&) = delete;

  // A picture of one colour (0xAARRGGBB).
  void add_picture(const std::string& name, int width, int height, std::uint32_t argb) {
    add_painted(name, width, height, [argb](int, int) { return argb; });
  }
  // A picture whose pixel (x, y) is colour(x, y) (0xAARRGGBB).
  template <typename Colour>
  void add_painted(const std::string& name, int width, int height, Colour colour) {
    pictures[kit::sjis_upper(name)] = painted_image(width, height, colour);
  }

  // The compiled form of a UTF-8 source; a compile error fails the test.
  static std::vector<std::uint8_t> compile(std::string_view utf8_source, std::string_view name = "MAIN") {
    CompileResult result = compile_script(kit::sjis(utf8_source), {});
    for (const auto& error : result.errors)
      ADD_FAILURE() << name << " line " << error.line << ": " << kit::sjis_to_utf8(error.message);
    return result.bytes;
  }
  // Compiles `utf8_source` as script `name`.
  void add_script(std::string_view name, std::string_view utf8_source, int read_mark_base = -1) {
    put_script(name, compile(utf8_source, name), read_mark_base);
  }
  void put_script(std::string_view name, std::vector<std::uint8_t> bytes, int read_mark_base = -1) {
    std::string key = kit::sjis_upper(name);
    scripts[key] = std::move(bytes);
    read_mark_bases[key] = read_mark_base;
  }

  // Composes and presents one frame, as the main loop does.
  void frame() {
    compose_frame(e);
    kit::present(kit);
  }
  std::uint32_t screen_pixel(int x, int y) const {
    return kit.back_buffer.pixels[static_cast<std::size_t>(y) * kit.back_buffer.width + x] & 0x00FFFFFFu;
  }

  int& sys(int number) { return system_variable(e.vars, number); }
  int& g(int number) { return setting(e.vars, number); }
  int var(int code) const { return read_variable(e.vars, code); }
  ScriptSlot& story() { return e.interpreter.slots[kStorySlot]; }

  bool reported(std::string_view utf8) const {
    std::string wanted = kit::sjis(utf8);
    for (const std::string& line : kit.reporter.lines)
      if (line.find(wanted) != std::string::npos) return true;
    return false;
  }
  // Reports kept so far, in UTF-8; clears them.
  std::vector<std::string> take_reports() {
    std::vector<std::string> out;
    for (const auto& line : kit.reporter.lines) out.push_back(kit::sjis_to_utf8(line));
    kit.reporter.lines.clear();
    return out;
  }
};

// True when one of `reports` contains `text`.
inline bool has_report(const std::vector<std::string>& reports, std::string_view text) {
  for (const auto& r : reports)
    if (r.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace quor::test
