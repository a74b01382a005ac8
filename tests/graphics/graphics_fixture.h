#pragma once
// A fresh Engine on a headless kit whose pictures come from memory, for the
// graphics tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/images.h"
#include "core/engine.h"
#include "graphics/compose.h"
#include "kit/headless/headless.h"
#include "kit/sjis.h"

namespace quor::test {

class GraphicsEngine {
 public:
  explicit GraphicsEngine(int width = 64, int height = 48) {
    kit.platform = kit::make_headless_platform();
    kit::set_graphics_mode(kit, width, height);
    kit::init(kit);
    kit.reporter.enabled = true;
    kit.reporter.echo = false;
    e.state.screen_width = width;
    e.state.screen_height = height;
    e.state.scene_mode = kSceneStory;
    e.graphic_cache.picture_source = [this](kit::ImageTable& images, std::string_view name) {
      ++loads[std::string(name)];
      auto it = pictures.find(std::string(name));
      if (it == pictures.end()) return kit::kNoHandle;
      kit::Image copy = it->second;
      return kit::adopt_image(images, std::move(copy));
    };
  }

  // A picture of one colour (0xAARRGGBB).
  void add_picture(const std::string& name, int width, int height, std::uint32_t argb) {
    add_painted(name, width, height, [argb](int, int) { return argb; });
  }

  // A picture whose pixel (x, y) is colour(x, y) (0xAARRGGBB).
  template <typename Colour>
  void add_painted(const std::string& name, int width, int height, Colour colour) {
    pictures[name] = test::painted_image(width, height, colour);
  }

  // Composes and presents one frame, as the main loop does.
  void frame() {
    draw_frame(e);
    kit::present(kit);
  }

  std::uint32_t screen_pixel(int x, int y) const {
    return kit.back_buffer.pixels[static_cast<std::size_t>(y) * kit.back_buffer.width + x] & 0x00FFFFFFu;
  }

  bool reported(std::string_view utf8) const {
    std::string wanted = kit::sjis(utf8);
    for (const std::string& line : kit.reporter.lines) {
      if (line.find(wanted) != std::string::npos) return true;
    }
    return false;
  }

  int& sys(int number) { return system_variable(e.vars, number); }

  kit::Kit kit;
  Engine e{kit};
  std::map<std::string, kit::Image> pictures;
  std::map<std::string, int> loads;
};

}  // namespace quor::test
